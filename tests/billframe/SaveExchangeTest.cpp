// A save on a server set and the network: it reads what it needs in one exchange and sends the
// rest, its commit included, in one more, so no lock of the set waits on the network. Another
// program's save goes through while the first one's answer is still on its way back.
#include "billframe/store/BillSaver.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"
#include "bench/LatencyRelay.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace {

using testing_support::OtherProgram;

class SaveExchangeTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "saves over the network to a server";
        clerk = std::make_unique<testing_support::ServerRole>();
        clerk->letInto(setPath());
    }
    void TearDown() override
    {
        BillFixture::TearDown();
        clerk.reset();
    }

    // Whether a save holds the turn its id and number are taken in (an advisory lock of the
    // program's), or a bill has come into the set since there were `bills`.
    bool turnHeldOrBillIn(qint64 bills)
    {
        return db().scalar(QStringLiteral("SELECT (SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                          "AND classid = 20581 AND objid = 1819697519 "
                                          "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())) + "
                                          "(SELECT count(*) FROM icstockbill) - ?"),
                           {bills})
                   .toLongLong()
               > 0;
    }

    std::unique_ptr<testing_support::ServerRole> clerk;
};

TEST_F(SaveExchangeTest, AnotherProgramSavesWhileTheFirstOnesAnswerIsOnTheWay)
{
    const QString set = clerk->uriFor(setPath());
    // The first program's network, slow, in a process of its own that the test stops.
    OtherProgram network([set](const OtherProgram::Say& say) {
        static const LatencyRelay relay(set, 300);
        say(relay.route(set).toUtf8());
    });
    const QString through = QString::fromUtf8(network.next());
    ASSERT_FALSE(through.isEmpty());
    const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
    const SaveContext saving = context();
    const BillData first = bill({{13, 100, 0.5}});
    OtherProgram far([through, first, saving](const OtherProgram::Say& say) {
        static const db::ConnectionPtr c = db::Connection::open(through);
        try {
            const SaveResult r = BillSaver(*c, BillLayout::read(*c, 1)).insertBill(first, saving);
            say(r.saved() ? r.billNo.toUtf8() : QByteArray("refused"));
        } catch (const db::DbError& e) {
            say("failed " + e.message().toUtf8());
        }
    });

    // Once its save has reached the turn, or gone through it, its answer is on the way back:
    // the network stops there.
    const QDeadlineTimer deadline(60000);
    while (!turnHeldOrBillIn(bills) && !deadline.hasExpired())
        QThread::msleep(5);
    network.stop();

    const db::ConnectionPtr near = db::Connection::open(set);
    SaveResult second;
    EXPECT_NO_THROW(second = BillSaver(*near, BillLayout::read(*near, 1)).insertBill(bill({{21, 20, 1.25}}), context()));
    EXPECT_TRUE(second.saved());

    network.resume();
    const QByteArray farNumber = far.next();
    EXPECT_FALSE(farNumber.isEmpty());
    EXPECT_FALSE(farNumber.startsWith("failed") || farNumber == "refused") << farNumber.toStdString();
    EXPECT_NE(QString::fromUtf8(farNumber), second.billNo);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills + 2);
}

} // namespace
