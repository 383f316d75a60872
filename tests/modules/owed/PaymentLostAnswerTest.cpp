// A 收款单 or 付款单 saved, checked or deleted in its window on a server whose connection is cut,
// or whose answer the network holds back, while the exchange holding COMMIT is on its way: after
// the server got it, or before. The clerk is told one true outcome; a receipt kept is shown with
// its number; pressing the key again never does the work a second time.
#include "bench/LatencyRelay.h"
#include "common/mdlMain.h"
#include "tests/modules/owed/OwedWindowsFixture.h"
#include "tests/support/AdministratorLogIn.h"
#include "tests/support/RelayedClerk.h"

#include <functional>
#include <memory>

namespace {

using AtCommit = LatencyRelay::AtCommit;

const QString kNothingSaved = QStringLiteral("没有保存任何内容");

struct Fault {
    const char* name;
    std::function<void(LatencyRelay&)> arm;
    bool kept;   // the server kept the work
};

const Fault kFaults[] = {
    {"CutAfterTheCommit", [](LatencyRelay& r) { r.atNextCommit(AtCommit::Cut); }, true},
    {"HeldAfterTheCommit", [](LatencyRelay& r) { r.atNextCommit(AtCommit::Stall); }, true},
    {"CutBeforeTheCommit", [](LatencyRelay& r) { r.atNextCommit(AtCommit::Drop); }, false},
    {"HeldBeforeTheCommit", [](LatencyRelay& r) { r.stallCommitFrom("COMMIT"); }, false},
};

class PaymentLostAnswerTest : public OwedWindowsFixture, public testing::WithParamInterface<Fault> {
protected:
    void SetUp() override
    {
        OwedWindowsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!onServer())
            GTEST_SKIP() << "cuts a server's answers";
        addPurchase(5, QStringLiteral("2024-05-06"), Factory, 80);
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        Session s = session();
        s.connection.filePath = clerk->set();
        publishSession(s);
        const mdlMain::DbScope opened(false);
        ASSERT_TRUE(opened);
        testing_support::AdministratorLogIn::logInOn(*opened);
    }
    void TearDown() override
    {
        clerk.reset();
        OwedWindowsFixture::TearDown();
    }

    qint64 payments() { return db().scalar(QStringLiteral("SELECT count(*) FROM tblPayment")).toLongLong(); }
    QString numberOf(qint64 id) { return db().scalar(QStringLiteral("SELECT fbillno FROM tblPayment WHERE finterid = ?"), {id}).toString(); }
    int statusOf(qint64 id) { return db().scalar(QStringLiteral("SELECT fstatus FROM tblPayment WHERE finterid = ?"), {id}).toInt(); }
    // A new payment of `amount` with party 01 (甲商店, or 丙工厂 for a 付款单), set by F8.
    void typePayment(frmPayment& p, const QString& amount)
    {
        show(p);
        p.dtpDate->setIsoText(QStringLiteral("2024-05-20"));
        typeInto(p.txtPartner, QStringLiteral("01"));
        typeInto(p.txtAmount, amount);
        QTest::keyClick(&p, Qt::Key_F8);
    }
    // What the clerk was told, the question before a deletion aside.
    QStringList told()
    {
        QStringList said = prompts.messages();
        said.removeIf([](const QString& m) { return m.startsWith(QStringLiteral("确实要删除")); });
        return said;
    }
    // The work kept: nothing said but what the window shows; not kept: that alone, once.
    void expectToldTruly(bool kept)
    {
        const QStringList said = told();
        if (kept) {
            EXPECT_EQ(said, QStringList()) << said.join(u'|').toStdString();
            return;
        }
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said.first().contains(kNothingSaved)) << said.first().toStdString();
        EXPECT_FALSE(said.first().contains(QStringLiteral("无法得知"))) << said.first().toStdString();
        EXPECT_FALSE(said.first().contains(QStringLiteral("已经保存"))) << said.first().toStdString();
    }
    // The window shows its payment as stored, with its number.
    void expectShown(const frmPayment& p)
    {
        ASSERT_GT(p.paymentId(), 0);
        EXPECT_FALSE(p.txtBillNo->text().isEmpty());
        EXPECT_EQ(p.txtBillNo->text(), numberOf(p.paymentId()));
    }
    // A new payment saved with the fault at its commit, then saved again by the clerk: in the set
    // once, shown with its number.
    void saveNew(owed::Side side, const QString& amount)
    {
        frmPayment p(side);
        typePayment(p, amount);
        const qint64 before = payments();
        prompts.clear();
        GetParam().arm(clerk->relay());
        const bool saved = p.save();
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_EQ(saved, GetParam().kept);
        EXPECT_EQ(payments(), before + (GetParam().kept ? 1 : 0));
        expectToldTruly(GetParam().kept);
        if (GetParam().kept)
            expectShown(p);
        prompts.clear();
        QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(payments(), before + 1);
        expectShown(p);
    }
    // A saved receipt of 甲商店, in its window.
    qint64 savedReceipt(frmPayment& p)
    {
        typePayment(p, QStringLiteral("450"));
        EXPECT_TRUE(p.save()) << prompts.messages().join(u'|').toStdString();
        return p.paymentId();
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
};

INSTANTIATE_TEST_SUITE_P(Faults, PaymentLostAnswerTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST_P(PaymentLostAnswerTest, AReceiptIsToldTrulyAndStoredOnce)
{
    saveNew(owed::Side::Receivable, QStringLiteral("450"));
}

TEST_P(PaymentLostAnswerTest, APaymentToASupplierIsToldTrulyAndStoredOnce)
{
    saveNew(owed::Side::Payable, QStringLiteral("80"));
}

// 审核 with its answer lost: checked where the server kept it, else told not done and checked
// at the next F9.
TEST_P(PaymentLostAnswerTest, ACheckIsToldTrulyAndDoneOnce)
{
    frmPayment p(owed::Side::Receivable);
    const qint64 id = savedReceipt(p);
    prompts.clear();
    GetParam().arm(clerk->relay());
    EXPECT_EQ(p.toggleCheck(), GetParam().kept);
    EXPECT_TRUE(clerk->relay().commitMet());
    expectToldTruly(GetParam().kept);
    EXPECT_EQ(statusOf(id), GetParam().kept ? 1 : 0);
    EXPECT_EQ(p.isChecked(), GetParam().kept);
    if (!GetParam().kept) {
        prompts.clear();
        EXPECT_TRUE(p.toggleCheck()) << told().join(u'|').toStdString();
        EXPECT_EQ(statusOf(id), 1);
    }
    EXPECT_TRUE(p.isChecked());
    expectShown(p);
}

// 删除 with its answer lost: gone and the window emptied where the server kept it, else told
// not done, and gone at the next 删除.
TEST_P(PaymentLostAnswerTest, ADeletionIsToldTrulyAndDoneOnce)
{
    frmPayment p(owed::Side::Receivable);
    const qint64 id = savedReceipt(p);
    const qint64 before = payments();
    prompts.clear();
    prompts.answer(ui::Answer::Yes);
    GetParam().arm(clerk->relay());
    EXPECT_EQ(p.removePayment(), GetParam().kept);
    EXPECT_TRUE(clerk->relay().commitMet());
    expectToldTruly(GetParam().kept);
    EXPECT_EQ(payments(), before - (GetParam().kept ? 1 : 0));
    if (!GetParam().kept) {
        EXPECT_EQ(p.paymentId(), id);
        prompts.clear();
        prompts.answer(ui::Answer::Yes);
        EXPECT_TRUE(p.removePayment()) << told().join(u'|').toStdString();
    }
    EXPECT_EQ(p.paymentId(), 0);
    EXPECT_EQ(payments(), before - 1);
}

} // namespace
