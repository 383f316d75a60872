// On a server whose administrator keeps the advisory lock functions from everyone but the set's
// owner, a clerk's program takes its claims through the set's functions and the writers' turn in
// the calls that write,
// and the owner's program works on as before, on a set without those functions too.
#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/KeptLockFunctions.h"
#include "tests/support/SetClerks.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

namespace {

using db::AccountSetLock;
using Kind = AccountSetLock::Kind;

// The server lists a lock of a 64-bit key by its lower half. The program's writers' turn is
// 0x50656c76616e, and the claims' keys 0x50726573 (the session's) and 0x4669666f (costing).
constexpr qint64 kWritersTurn = 0x6c76616e;
constexpr qint64 kPresence = 0x50726573;

class ServerLockFunctionsTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the server's own locks";
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
        kept = std::make_unique<testing_support::KeptLockFunctions>(setPath());
        clerkRole = clerks->name();
        QString error;
        clerk = db::Connection::open(clerks->set(), &error);
        ASSERT_TRUE(clerk) << error.toStdString();
    }

    void TearDown() override
    {
        clerk.reset();
        kept.reset();
        clerks.reset();
        AccountSetFixture::TearDown();
    }

    // The advisory locks the server's session `pid` holds: each key's lower half and mode.
    QStringList heldBy(qint64 pid)
    {
        // Of one key each: the turn's stamp beside it (two keys) says when it was taken.
        return db().texts(QStringLiteral("SELECT objid::text || ' ' || mode FROM pg_locks WHERE locktype = 'advisory' "
                                         "AND objsubid = 1 AND granted AND pid = ? ORDER BY objid, mode"),
                          {pid});
    }

    // The advisory locks the clerks' role's claims hold, of any of its sessions.
    QStringList heldByClerksClaims()
    {
        return db().texts(QStringLiteral("SELECT l.objid::text || ' ' || l.mode FROM pg_locks AS l "
                                         "JOIN pg_stat_activity AS a ON a.pid = l.pid WHERE l.locktype = 'advisory' "
                                         "AND l.granted AND a.usename = ? ORDER BY 1"),
                          {clerkRole});
    }

    static QString lock(qint64 key, const char* mode) { return QString::number(key) + QLatin1Char(' ') + QLatin1String(mode); }

    // The clerks' role made again with an operator of the set logged in on its connection, as a
    // clerk's program works once logged in.
    std::unique_ptr<testing_support::ClerkOperator> loggedInClerk()
    {
        clerk.reset();
        clerks.reset();
        auto storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
        storeman->logInWith({});
        clerkRole = storeman->role();
        return storeman;
    }

    std::unique_ptr<testing_support::SetClerks> clerks;
    std::unique_ptr<testing_support::KeptLockFunctions> kept;
    db::ConnectionPtr clerk;
    QString clerkRole;   // the role of the clerks' connections, of the claims too
};

db::DbError::Kind failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const db::DbError& e) {
        return e.kind();
    }
    return db::DbError::Kind::Failed;
}

// A clerk's program takes no lock with the opening of its write: the call of the set's function
// that writes takes the writers' turn, once it has come whole, and the turn goes with the
// transaction. Nobody takes the turn by hand without an operator logged in.
TEST_F(ServerLockFunctionsTest, AClerksWriteTakesTheWritersTurnOnlyInTheCallThatWrites)
{
    EXPECT_EQ(failureOf([&] { clerk->scalar(QStringLiteral("SELECT pg_advisory_lock(88396541616494)")); }), db::DbError::Kind::Denied);
    for (const char* turn : {"SELECT api.take_turn(false)", "SELECT api.take_closing_turn()"}) {
        SCOPED_TRACE(turn);
        EXPECT_THROW(clerk->scalar(QString::fromLatin1(turn)), db::DbError);
        EXPECT_EQ(heldBy(clerk->sessionNumber()), QStringList());
    }

    const std::unique_ptr<testing_support::ClerkOperator> storeman = loggedInClerk();
    db::Connection& c = *storeman->connection();
    const qint64 pid = c.sessionNumber();
    db::Transaction tx(c);
    c.query(QStringLiteral("SELECT 1"));
    EXPECT_EQ(heldBy(pid), QStringList()) << "the opening takes nothing";
    db::OperatorProof::callAll(c, {{QStringLiteral("SELECT api.replace_pick_list('{}'::bigint[], '{}'::double precision[])"), {}}});
    EXPECT_EQ(heldBy(pid), QStringList{lock(kWritersTurn, "ExclusiveLock")});
    tx.commit();
    EXPECT_EQ(heldBy(pid), QStringList()) << "the turn goes with the transaction";
}

// A commit whose answer was lost is asked after through the set's functions by a clerk's program
// logged in with them: the key found absent is stored spent, and asked again it stays so.
TEST_F(ServerLockFunctionsTest, AClerksQuestionAfterALostCommitStoresTheKeySpentThroughTheFunctions)
{
    const QString key = QStringLiteral("t20240601080000-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
    EXPECT_THROW(clerk->holdsWrite(key), db::DbError) << "nobody logged in";
    const std::unique_ptr<testing_support::ClerkOperator> storeman = loggedInClerk();
    for (int asked = 0; asked < 2; ++asked) {
        bool held = true;
        ASSERT_NO_THROW(held = storeman->connection()->holdsWrite(key));
        EXPECT_FALSE(held);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbill FROM tblWriteKey WHERE fkey = ?"), {key}).toInt(), -1);

    // A key not of the program's making stores nothing.
    const QString keys = QStringLiteral("SELECT count(*) FROM tblWriteKey");
    const int before = db().scalar(keys).toInt();
    for (const QVariant& hostile : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("x' OR true")),
                                    QVariant(key + QStringLiteral("'; DELETE FROM tblWriteKey; --"))}) {
        SCOPED_TRACE(hostile.toString().toStdString());
        EXPECT_THROW(storeman->connection()->query(QStringLiteral("SELECT api.settled_write(?)"), {hostile}), db::DbError);
    }
    EXPECT_EQ(db().scalar(keys).toInt(), before);
}

// A clerk's program finds its own write by its key through the set's function, the bill a save
// stored with it too; the keys' table itself, which holds the other programs' keys, it cannot read.
TEST_F(ServerLockFunctionsTest, AClerkFindsItsOwnWriteByItsKeyButReadsNoKeysTable)
{
    const std::unique_ptr<testing_support::ClerkOperator> storeman = loggedInClerk();
    db::Connection& c = *storeman->connection();
    QString key;
    {
        db::Transaction tx(c);
        db::OperatorProof::callAll(c, {{QStringLiteral("SELECT api.replace_pick_list('{}'::bigint[], '{}'::double precision[])"), {}}});
        key = c.writeKey();
        tx.commit();
    }
    ASSERT_FALSE(key.isEmpty());
    const db::Connection::Statement kept = c.keptBillRead(key);
    EXPECT_EQ(c.query(kept.sql, kept.params).recordCount(), 1);
    EXPECT_EQ(c.query(kept.sql, {QStringLiteral("t20240601080000-0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9")}).recordCount(), 0);
    EXPECT_EQ(failureOf([&] { c.query(QStringLiteral("SELECT fkey FROM tblWriteKey")); }), db::DbError::Kind::Denied);
    EXPECT_EQ(failureOf([&] { c.query(QStringLiteral("SELECT count(*) FROM public.tblwritekey WHERE fkey = ?"), {key}); }),
              db::DbError::Kind::Denied);
}

// The clerk's claim on the set is the server's lock all the same: the owner cannot take the set
// alone while the clerk is in. A clerk claims only once an operator has logged in, the proof
// going with the claim on its own connection. The set alone and costing are the owner's work: a
// clerk is refused them by the functions themselves. A claim lost with its connection is taken
// again, the operator proved again on the new one.
TEST_F(ServerLockFunctionsTest, AClerksClaimKeepsTheSetWhichOnlyItsOwnerTakesAlone)
{
    QString refusal;
    EXPECT_FALSE(AccountSetLock::take(clerks->set(), Kind::Shared, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("本次连接还没有以操作员登陆账套"))) << refusal.toStdString();
    EXPECT_EQ(heldByClerksClaims(), QStringList());

    const std::unique_ptr<testing_support::ClerkOperator> storeman = loggedInClerk();
    std::unique_ptr<AccountSetLock> presence = AccountSetLock::take(storeman->set(), Kind::Shared, &refusal);
    ASSERT_TRUE(presence) << refusal.toStdString();
    EXPECT_EQ(heldByClerksClaims(), QStringList{lock(kPresence, "ShareLock")});
    EXPECT_FALSE(AccountSetLock::take(setPath(), Kind::Exclusive, &refusal));
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("另一个程序正在使用此账套（已登录此账套）"))) << refusal.toStdString();

    for (const Kind kind : {Kind::Exclusive, Kind::Costing}) {
        SCOPED_TRACE(kind == Kind::Exclusive ? "alone" : "costing");
        refusal.clear();
        EXPECT_FALSE(AccountSetLock::take(storeman->set(), kind, &refusal));
        EXPECT_TRUE(refusal.contains(QStringLiteral("只有账套数据库的所有者“%1”可以独占账套或计算出库成本").arg(testing_support::ownerRole())))
            << refusal.toStdString();
        EXPECT_EQ(heldByClerksClaims(), QStringList{lock(kPresence, "ShareLock")}) << "the session's claim stays";
    }

    testing_support::serverAdministrator().execute(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE usename = ? "
                                                 "AND application_name LIKE 'Pelvan%'"),
                                  {clerkRole});
    QElapsedTimer waited;
    waited.start();
    QString why;
    while (heldByClerksClaims().isEmpty() && waited.elapsed() < 10000) {
        presence->renew(&why);
        QThread::msleep(20);
    }
    EXPECT_EQ(presence->renew(&why), AccountSetLock::Standing::Held) << why.toStdString();
    EXPECT_EQ(heldByClerksClaims(), QStringList{lock(kPresence, "ShareLock")});

    presence.reset();
    EXPECT_EQ(heldByClerksClaims(), QStringList());
    EXPECT_TRUE(AccountSetLock::take(setPath(), Kind::Exclusive, &refusal)) << refusal.toStdString();
    EXPECT_TRUE(AccountSetLock::take(setPath(), Kind::Costing, &refusal)) << refusal.toStdString();
}

// A set whose functions are yet to be installed (one an earlier program made, before its owner's
// log-in upgrades it): the owner, whom the administrator leaves the lock functions, claims and
// writes with the server's own; a clerk can do neither until then.
TEST_F(ServerLockFunctionsTest, ASetWithoutTheFunctionsIsClaimedAndWrittenByItsOwnerWithTheServersLocks)
{
    db().executeScript(QStringLiteral("DROP SCHEMA api CASCADE"));
    QString refusal;
    const std::unique_ptr<AccountSetLock> owners = AccountSetLock::take(setPath(), Kind::Shared, &refusal);
    ASSERT_TRUE(owners) << refusal.toStdString();
    const db::ConnectionPtr owner = openAnother();
    EXPECT_NO_THROW({
        db::Transaction tx(*owner);
        owner->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = fvalue WHERE ftypeid = 15"));
        tx.commit();
    });

    EXPECT_FALSE(AccountSetLock::take(clerks->set(), Kind::Shared, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("pg_try_advisory_lock_shared"))) << refusal.toStdString();
    EXPECT_EQ(heldByClerksClaims(), QStringList());
}

} // namespace
