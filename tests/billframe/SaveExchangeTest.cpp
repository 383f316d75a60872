// A save on a server set and the network: a clerk's program sends it to the set's functions in one
// exchange with its commit, so no lock of the set waits on the network. Another program's save
// goes through while the first one's answer is still on its way back.
#include "billframe/store/BillSaver.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"
#include "bench/LatencyRelay.h"
#include "tests/support/AdministratorLogIn.h"
#include "tests/support/OtherProgram.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace {

using testing_support::OtherProgram;

// The program's advisory lock on a server in which new bills take their ids and numbers (the low
// half of its key).
constexpr qint64 kTurnLock = 1819697519;

class SaveExchangeTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "saves over the network to a server";
        admin = std::make_unique<testing_support::AdministratorLogIn>(db(), setPath());
    }
    void TearDown() override
    {
        BillFixture::TearDown();
        admin.reset();
    }

    // Whether a session holds the program's advisory lock `objid`.
    bool lockHeld(qint64 objid)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                          "AND classid = 20581 AND objid = CAST(? AS oid) "
                                          "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"),
                           {objid})
                   .toLongLong()
               > 0;
    }

    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    // The administrator, logged in as the set's clerks are.
    std::unique_ptr<testing_support::AdministratorLogIn> admin;
};

// The first program's network stops once its save has reached the turn, or gone through it, with
// its answer on the way back. The second program saves at once, and the first one's save goes
// through once the network comes back.
TEST_F(SaveExchangeTest, AnotherProgramSavesWhileTheFirstOnesAnswerIsOnTheWay)
{
    const QString set = admin->set();
    // The first program's network, slow, in a process of its own that the test stops.
    OtherProgram network([set](const OtherProgram::Say& say) {
        static const LatencyRelay relay(set, 300);
        say(relay.route(set).toUtf8());
    });
    const QString through = QString::fromUtf8(network.next());
    ASSERT_FALSE(through.isEmpty());
    const qint64 before = bills();
    const SaveContext saving = context();
    const BillData first = bill({{13, 100, 0.5}});
    OtherProgram far([through, first, saving](const OtherProgram::Say& say) {
        static const db::ConnectionPtr c = db::Connection::open(through);
        try {
            testing_support::AdministratorLogIn::logInOn(*c);
            const SaveResult r = BillSaver(*c, BillLayout::read(*c, 1)).insertBill(first, saving);
            say(r.saved() ? r.billNo.toUtf8() : QByteArray("refused"));
        } catch (const db::DbError& e) {
            say("failed " + e.message().toUtf8());
        }
    });

    const QDeadlineTimer deadline(60000);
    const auto reached = [&] {
        return lockHeld(kTurnLock) || bills() > before;
    };
    while (!reached() && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_FALSE(deadline.hasExpired());
    network.stop();

    const db::ConnectionPtr near = db::Connection::open(set);
    testing_support::AdministratorLogIn::logInOn(*near);
    SaveResult second;
    EXPECT_NO_THROW(second = BillSaver(*near, BillLayout::read(*near, 1)).insertBill(bill({{21, 20, 1.25}}), context()));
    // Held up, it would have waited for its turn until it said the set was busy.
    EXPECT_TRUE(second.saved());

    network.resume();
    const QByteArray farNumber = far.next();
    EXPECT_FALSE(farNumber.isEmpty());
    EXPECT_FALSE(farNumber.startsWith("failed") || farNumber == "refused") << farNumber.toStdString();
    EXPECT_NE(QString::fromUtf8(farNumber), second.billNo);
    EXPECT_EQ(bills(), before + 2);
}

} // namespace
