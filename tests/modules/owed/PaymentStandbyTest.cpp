// A set on a primary server with a streaming standby that falls behind: receipts saved, checked
// and deleted in their window after the standby stopped receiving are named to the clerk once
// the standby has taken over, each with what was done to it; what the standby got is not named.
#include "common/Session.h"
#include "modules/owed/frmPayment.h"
#include "modules/report/CodeBox.h"
#include "platform/db/LostSaves.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/input/DatePicker.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"
#include "tests/support/StandbyServer.h"

#include <QLineEdit>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using testing_support::OwnServer;
using testing_support::StandbyServer;

const QString kDatabase = QStringLiteral("owedtakeover");

// `named` is the evidence: the teller set in SetUp() writes to it, and the test compares it with
// an exact list. The session names both servers in one connection string, so the same windows go
// on working after the takeover.
class PaymentStandbyTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        // Skipped before the base SetUp() has run. TearDown() still runs after a skip, which is
        // why it checks IsSkipped() before calling the base one.
        if (!OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        AccountSetFixture::SetUp();
        const int primaryPort = OwnServer::freePort();
        primary = std::make_unique<OwnServer>(kDatabase, primaryPort);
        const testing_support::SavingClerks clerksRole(*primary);
        prepare();
        const int standbyPort = OwnServer::freePort();
        // Made after prepare(), so the month and the customer are already in the primary when the
        // standby is set up from it.
        standby = std::make_unique<StandbyServer>(*primary, primaryPort, standbyPort);
        Session s;
        // libpq tries the hosts in order and, with read-write asked for, passes over a server that
        // takes no writes. A standby is such a server until it is promoted.
        s.connection.filePath = QStringLiteral("postgresql://clerk@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write")
                                    .arg(primaryPort)
                                    .arg(standbyPort)
                                    .arg(kDatabase);
        s.gLoginUserId = QStringLiteral("1");
        s.gUserType = 1;
        // The year and period agree with the rows prepare() writes, and the receipts' date,
        // 2024-05-20, falls within them.
        s.gStartYear = s.gCurrentYear = 2024;
        s.gStartPeriod = s.gCurrentPeriod = 5;
        publishSession(s);
        // An empty work adds no suffix, so a bill gives either "kind number" or "kind number
        // work".
        db::LostSaves::setTeller([this](const QString&, const QList<db::SavedBill>& lost) {
            for (const db::SavedBill& bill : lost)
                named << bill.kindName + u' ' + bill.number + (bill.work.isEmpty() ? QString() : u' ' + bill.work);
        });
    }
    void TearDown() override
    {
        // The teller holds `this`, so it is taken away before the fixture goes.
        db::LostSaves::setTeller({});
        // Closed while the servers they lead to still exist.
        db::SharedConnections::closeAll();
        publishSession(Session());
        standby.reset();
        primary.reset();
        if (!IsSkipped())
            AccountSetFixture::TearDown();
    }

    // The set's month and a customer of its own, written as its owner.
    void prepare()
    {
        const db::ConnectionPtr owner = db::Connection::open(primary->set());
        ASSERT_TRUE(owner);
        // Old rows of these types go first, so that each type is left with the one value inserted
        // below.
        owner->execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (1, 2, 4, 5)"));
        owner->execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (1, '', '2024'), (2, '', '5'), "
                                      "(4, '', '2024'), (5, '', '5')"));
        owner->execute(QStringLiteral("INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (9901, 'T1', '测试商店')"));
    }
    // A new receipt of 10.00 from the customer, saved in `p`; false where the save failed.
    static bool receive(frmPayment& p)
    {
        p.dtpDate->setIsoText(QStringLiteral("2024-05-20"));
        p.txtPartner->setText(QStringLiteral("T1"));
        // Setting the text is not typing, so the code is taken by an explicit call before saving.
        p.takePartner();
        p.txtAmount->setText(QStringLiteral("10"));
        return p.save();
    }

    std::unique_ptr<OwnServer> primary;
    std::unique_ptr<StandbyServer> standby;
    // Never emptied, so a bill told twice would show up as an extra entry.
    QStringList named;
};

TEST_F(PaymentStandbyTest, EveryReceiptWorkTheNewPrimaryLacksIsNamedWithWhatWasDone)
{
    frmPayment first(owed::Side::Receivable);
    ASSERT_TRUE(receive(first)) << prompts.messages().join(u'|').toStdString();
    frmPayment second(owed::Side::Receivable);
    ASSERT_TRUE(receive(second)) << prompts.messages().join(u'|').toStdString();
    // Catching up must come before the cut: it puts the saves of `first` and `second` on the
    // standby, leaving only later work to be lost.
    standby->catchUp(*primary);
    standby->cut();

    // Told done on the primary, never on the standby.
    frmPayment lost(owed::Side::Receivable);
    ASSERT_TRUE(receive(lost)) << prompts.messages().join(u'|').toStdString();
    ASSERT_TRUE(first.toggleCheck()) << prompts.messages().join(u'|').toStdString();
    prompts.answer(ui::Answer::Yes);
    // Read before the deletion, after which the window no longer holds this payment.
    const QString deleted = second.txtBillNo->text();
    ASSERT_TRUE(second.removePayment()) << prompts.messages().join(u'|').toStdString();

    // The primary dies before the standby is promoted, so two servers never take writes at once.
    primary->killPostmaster();
    standby->promote();
    frmPayment next(owed::Side::Receivable);
    bool saved = false;
    // The takeover takes time, so a failed save is tried again: 20 attempts with 19 pauses of 250
    // ms, 4.75 s of waiting at most.
    for (int attempt = 0; attempt < 20 && !saved; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // Keeps only the last attempt's messages for the assertion below.
        prompts.clear();
        saved = receive(next);
    }
    ASSERT_TRUE(saved) << prompts.messages().join(u'|').toStdString();
    // The order is that of the work: save, check, deletion. `lost` has no suffix because a plain
    // save carries no work text; the saves of `first` and `second` are absent because the standby
    // had them.
    EXPECT_EQ(named, (QStringList{QStringLiteral("收款单 ") + lost.txtBillNo->text(),
                                  QStringLiteral("收款单 ") + first.txtBillNo->text() + QStringLiteral(" 审核"),
                                  QStringLiteral("收款单 ") + deleted + QStringLiteral(" 删除")}));
}

} // namespace
