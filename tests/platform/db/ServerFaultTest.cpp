#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetMark.h"
#include "platform/db/SetName.h"
#include "tests/support/FailureOf.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"
#include "tests/support/ServerRole.h"
#include "tests/support/ServerTool.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using db::AccountSetLock;
using testing_support::failureOf;
using testing_support::OtherProgram;
using testing_support::SavingClerks;
using testing_support::SavingProgram;
using Kind = AccountSetLock::Kind;
using Standing = AccountSetLock::Standing;

// A set on a server of the test's own, which the test stops, restarts or takes apart.
class ServerFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("faults"));
        set = server->set();
    }

    db::ConnectionPtr open(const QString& name) const
    {
        QString error;
        db::ConnectionPtr c = db::Connection::open(name, &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }


    // What another program gets when it asks for the set alone: "ok", or the refusal.
    QByteArray otherAsksAlone(const QString& path) const
    {
        OtherProgram other([path](const OtherProgram::Say& say) {
            QString refusal;
            say(AccountSetLock::take(path, Kind::Exclusive, &refusal) ? QByteArray("ok") : refusal.toUtf8());
        });
        return other.next();
    }

    std::unique_ptr<testing_support::OwnServer> server;
    QString set;
};

// Two computers saving in one set, whose sessions the server ends while they stand still: it
// restarts, or an administrator ends them. Their work is a clerk's, under a role of least rights.
class LostClaimsTest : public ServerFaultTest {
protected:
    void SetUp() override
    {
        ServerFaultTest::SetUp();
        if (IsSkipped())
            return;
        clerks = std::make_unique<SavingClerks>(*server);
        clerkSet = clerks->set();
    }

    // What a third computer gets when it asks for the set alone as a clerk.
    QByteArray thirdAsksAlone() const { return otherAsksAlone(clerkSet); }

    // How many programs hold the session's claim on the set, as the server's administrator sees.
    int sessionClaims()
    {
        return open(set)->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                                "AND objid = ?"),
                                 {0x50726573})
            .toInt();
    }

    qint64 probeRows() { return open(set)->scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong(); }

    std::unique_ptr<SavingClerks> clerks;
    QString clerkSet;
};

TEST_F(LostClaimsTest, ProgramsTakeTheirClaimsAgainAsSoonAsTheServerIsBack)
{
    const QByteArray both[] = {QStringLiteral("操作员“管理员”").toUtf8(), QStringLiteral("操作员“张三”").toUtf8()};
    for (const SavingClerks::Interruption interruption : SavingClerks::kInterruptions) {
        SCOPED_TRACE(SavingClerks::nameOf(interruption));
        ASSERT_NO_FATAL_FAILURE(clerks->logInBoth());
        clerks->interrupt(interruption);
        // Standing idle, they take their claims again by themselves.
        QElapsedTimer waited;
        waited.start();
        while (sessionClaims() < 2 && waited.elapsed() < 5000)
            QThread::msleep(50);
        QByteArray refusal = thirdAsksAlone();
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("另一个程序正在使用此账套（已登录此账套）").toUtf8())) << refusal.constData();
        for (const QByteArray& name : both)
            EXPECT_TRUE(refusal.contains(name)) << refusal.constData();

        // And they go on saving under them.
        EXPECT_EQ(clerks->first().save(), "saved");
        EXPECT_EQ(clerks->second().save(), "saved");
        EXPECT_EQ(clerks->first().standing(), "held");
        refusal = thirdAsksAlone();
        for (const QByteArray& name : both)
            EXPECT_TRUE(refusal.contains(name)) << refusal.constData();
    }
}

// Another computer takes the set alone while the two are cut off, and replaces it (restore,
// compaction, carry-forward) or still holds it when they come back. Nothing they save goes in.
TEST_F(LostClaimsTest, ProgramsThatLostTheirClaimsCannotWriteIntoTheSetTakenMeanwhile)
{
    struct Case {
        const char* name;
        bool holdsOn;   // the third still holds the set alone when the two come back
        const char* told;
    };
    const Case cases[] = {
        {"replaced and let go", false, "另一个程序恢复、整理压缩或结转了此账套"},
        {"still held alone", true, "另一个程序开始整理压缩或恢复此账套"},
    };
    const QString path = clerkSet;
    for (const SavingClerks::Interruption interruption : SavingClerks::kInterruptions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(SavingClerks::nameOf(interruption)) + ", " + c.name);
            ASSERT_NO_FATAL_FAILURE(clerks->logInBoth());
            std::unique_ptr<OtherProgram> third;
            clerks->interrupt(interruption, [&] {
                const bool holdsOn = c.holdsOn;
                third = std::make_unique<OtherProgram>([path, holdsOn](const OtherProgram::Say& say) {
                    QString refusal;
                    std::unique_ptr<AccountSetLock> alone = AccountSetLock::take(path, Kind::Exclusive, &refusal);
                    if (!alone)
                        return say(refusal.toUtf8());
                    const db::ConnectionPtr c = db::Connection::open(path);
                    db::Transaction tx(*c);
                    alone->markRewritten(*c);
                    tx.commit();
                    if (!holdsOn)
                        alone.reset();
                    say("rewritten");
                    static std::unique_ptr<AccountSetLock> kept = std::move(alone);
                });
                ASSERT_EQ(third->next(), "rewritten");
            });
            const qint64 before = probeRows();
            for (SavingProgram* program : {&clerks->first(), &clerks->second()}) {
                const QString refused = QString::fromUtf8(program->save());
                EXPECT_TRUE(refused.startsWith(QStringLiteral("这次的操作没有保存"))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QString::fromUtf8(c.told))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QStringLiteral("请重新登录"))) << refused.toStdString();
            }
            const QString standing = QString::fromUtf8(clerks->second().standing());
            EXPECT_TRUE(standing.contains(QStringLiteral("请重新登录"))) << standing.toStdString();
            // Lost for good: still refused once the third has let go, until a new log-in (asked
            // for at once, without a look at the claim first).
            third.reset();
            EXPECT_TRUE(clerks->first().save().startsWith(QStringLiteral("这次的操作没有保存").toUtf8()));
            EXPECT_EQ(probeRows(), before);
            QElapsedTimer waited;
            waited.start();
            QByteArray again;
            while ((again = clerks->first().logInAgain()) != "in" && waited.elapsed() < 5000)
                QThread::msleep(50);
            EXPECT_EQ(again, "in");
            EXPECT_EQ(clerks->first().save(), "saved");
            EXPECT_EQ(clerks->first().standing(), "held");
            clerks->leave();
        }
    }
}

// The program that replaces or rewrites the set under its exclusive claim goes on writing in it.
TEST_F(LostClaimsTest, TheProgramThatRewritesTheSetGoesOnWritingInIt)
{
    const std::unique_ptr<AccountSetLock> presence = AccountSetLock::take(clerkSet, Kind::Shared);
    const db::ConnectionPtr c = open(clerkSet);
    ASSERT_TRUE(presence && c);
    const auto mark = [&] { return open(set)->scalar(QStringLiteral("SELECT fmark FROM tblSetMark")); };
    for (int round = 0; round < 2; ++round) {
        const QVariant before = mark();
        {
            const std::unique_ptr<AccountSetLock> alone = AccountSetLock::take(clerkSet, Kind::Exclusive);
            ASSERT_TRUE(alone);
            db::Transaction tx(*c);
            alone->markRewritten(*c);
            c->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)"));
            tx.commit();
        }
        EXPECT_NE(mark(), before);
        c->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)"));
        QString why;
        EXPECT_EQ(presence->renew(&why), Standing::Held) << why.toStdString();
    }
    EXPECT_EQ(probeRows(), 4);
}

// A set made before it carried a mark, whose role may not make tables: the clerk works in it as
// before, and is told who can give it the mark when work needs to change it.
TEST_F(LostClaimsTest, AClerkInASetWithoutItsMarkWorksAndIsToldWhoCanAddIt)
{
    open(set)->executeScript(QStringLiteral("DROP TABLE tblSetMark"));
    {
        const std::unique_ptr<AccountSetLock> alone = AccountSetLock::take(clerkSet, Kind::Exclusive);
        const db::ConnectionPtr c = open(clerkSet);
        ASSERT_TRUE(alone && c);
        const db::DbError refused = failureOf([&] {
            db::Transaction tx(*c);
            alone->markRewritten(*c);
            tx.commit();
        });
        EXPECT_TRUE(refused.message().contains(QStringLiteral("请账套数据库的所有者先登录此账套一次"))) << refused.message().toStdString();
    }
    SavingProgram saving(clerkSet, 2);
    ASSERT_EQ(saving.loggedIn(), "in");
    EXPECT_EQ(saving.save(), "saved");
    EXPECT_EQ(saving.standing(), "held");
}

// An administrator restores a dump of the set with the server's own tools while both computers
// are logged in. The dump carries the set's mark, but its tables are made anew: both are refused
// their next save and offered the log-in, and a new log-in saves into the set as restored. The
// mark table the owner's log-in adds to an older set refuses nobody.
TEST_F(LostClaimsTest, ASetMadeAnewFromADumpRefusesTheSavesOfThoseLoggedInBefore)
{
    open(set)->executeScript(QStringLiteral("DROP TABLE tblSetMark"));
    clerks->logInBoth();
    db::SetMark::addTable(*open(set));
    EXPECT_EQ(clerks->first().save(), "saved");
    EXPECT_EQ(clerks->second().standing(), "held");
    clerks->logInBoth();

    const QTemporaryDir dir;
    const QString dump = QDir(dir.path()).filePath(QStringLiteral("faults.dump"));
    ASSERT_EQ(testing_support::serverTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, QStringLiteral("-d"), set}), "");
    // Saved after the dump: the restore takes it away.
    ASSERT_EQ(clerks->second().save(), "saved");
    // The database administrator restores it: the dump carries the server's bounds on the clerks
    // (an event trigger, the large-object functions' rights), which only a superuser may remake.
    const QByteArray restored = testing_support::serverTool(
        QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("-d"),
                                       db::SetName::withRole(set, QStringLiteral("postgres")), dump});
    ASSERT_EQ(restored, "") << restored.toStdString();
    EXPECT_EQ(probeRows(), 5);
    // Asked how its claim stands, a program is told the set was replaced, not that its
    // connection was cut.
    const QString standing = QString::fromUtf8(clerks->second().standing());
    EXPECT_TRUE(standing.contains(QStringLiteral("数据库管理员用服务器的工具替换了它的数据表"))) << standing.toStdString();
    EXPECT_FALSE(standing.contains(QStringLiteral("中断"))) << standing.toStdString();
    for (SavingProgram* program : {&clerks->first(), &clerks->second()}) {
        const QString refused = QString::fromUtf8(program->save());
        EXPECT_TRUE(refused.startsWith(QStringLiteral("这次的操作没有保存"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QStringLiteral("数据库管理员用服务器的工具替换了它的数据表"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(QStringLiteral("请重新登录"))) << refused.toStdString();
    }
    EXPECT_EQ(probeRows(), 5);
    EXPECT_EQ(clerks->first().logInAgain(), "in");
    EXPECT_EQ(clerks->first().save(), "saved");
    EXPECT_EQ(probeRows(), 6);
}

// An administrator drops the mark table while both computers are logged in, as a restore of a
// dump taken before the set carried it does: the set no longer carries what they claimed it with.
// Both are refused their next save, with the set's own reason and not the server's words for a
// missing table, and a new log-in saves into the set as it is.
TEST_F(LostClaimsTest, ASetWhoseMarkTableWasDroppedRefusesTheSavesOfThoseLoggedInBefore)
{
    clerks->logInBoth();
    const qint64 before = probeRows();
    open(set)->executeScript(QStringLiteral("DROP TABLE tblSetMark"));
    for (SavingProgram* program : {&clerks->first(), &clerks->second()}) {
        const QString refused = QString::fromUtf8(program->save());
        EXPECT_TRUE(refused.startsWith(QStringLiteral("这次的操作没有保存"))) << refused.toStdString();
        EXPECT_TRUE(refused.contains(db::SetMark::replacedText())) << refused.toStdString();
        EXPECT_FALSE(refused.contains(QStringLiteral("tblsetmark"), Qt::CaseInsensitive)) << refused.toStdString();
    }
    EXPECT_EQ(probeRows(), before);
    EXPECT_EQ(clerks->first().logInAgain(), "in");
    EXPECT_EQ(clerks->first().save(), "saved");
    EXPECT_EQ(probeRows(), before + 1);
}

TEST_F(ServerFaultTest, ALostConnectionIsOpenedAgainAtTheNextStatementAndItsTransactionIsGone)
{
    const db::ConnectionPtr c = open(set);
    c->executeScript(QStringLiteral("CREATE TABLE probe (n INTEGER)"));
    const QString insert = QStringLiteral("INSERT INTO probe (n) VALUES (?)");
    c->execute(insert, {1});

    const db::DbError cut = failureOf([&] {
        db::Transaction tx(*c);
        c->execute(insert, {2});
        server->halt();
        tx.commit();
    });
    EXPECT_EQ(cut.kind(), db::DbError::Kind::Disconnected) << cut.message().toStdString();
    EXPECT_TRUE(cut.message().startsWith(QStringLiteral("与数据库服务器的连接已断开，操作没有完成，没有保存任何内容。")))
        << cut.message().toStdString();

    // While the server is down every statement is refused at once, in Chinese.
    const db::DbError down = failureOf([&] { c->scalar(QStringLiteral("SELECT count(*) FROM probe")); });
    EXPECT_EQ(down.kind(), db::DbError::Kind::Disconnected);
    EXPECT_TRUE(down.message().contains(QStringLiteral("请检查网络和数据库服务器"))) << down.message().toStdString();

    server->resume();
    // The same statement again, though the server forgot what was prepared on the old session.
    c->execute(insert, {3});
    EXPECT_EQ(c->query(QStringLiteral("SELECT n FROM probe ORDER BY n")).rows(),
              (QList<QVariantList>{{1}, {3}}));
    EXPECT_EQ(c->transactionDepth(), 0);
}

TEST_F(ServerFaultTest, WritesReportedDoneOutliveACrashOfTheServerRightAfter)
{
    // Sessions on this database wait for the disk at commit, as on a server set up for real work.
    server->administer(QStringLiteral("ALTER DATABASE faults SET synchronous_commit = on"));
    // Its background writer then comes too late to save a commit that did not wait.
    server->administer(QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'"));
    server->administer(QStringLiteral("SELECT pg_reload_conf()"));
    const db::ConnectionPtr c = open(set);
    c->executeScript(QStringLiteral("CREATE TABLE probe (n INTEGER)"));
    for (int n = 1; n <= 20; ++n)
        c->execute(QStringLiteral("INSERT INTO probe (n) VALUES (?)"), {n});
    {
        db::Transaction tx(*c);
        c->execute(QStringLiteral("INSERT INTO probe (n) VALUES (?)"), {21});
        c->execute(QStringLiteral("UPDATE probe SET n = -n WHERE n = 1"));
        tx.commit();
    }
    server->crash();
    server->resume();
    EXPECT_EQ(c->query(QStringLiteral("SELECT count(*), sum(n), min(n) FROM probe")).rows(),
              (QList<QVariantList>{{21, 229, -1}}));
}

TEST_F(ServerFaultTest, ThePresenceClaimIsTakenAgainWhenTheServerIsBack)
{
    const std::unique_ptr<AccountSetLock> presence = AccountSetLock::take(set, Kind::Shared);
    ASSERT_TRUE(presence);
    server->halt();
    QString why;
    EXPECT_EQ(presence->renew(&why), Standing::Unreachable);
    EXPECT_TRUE(why.contains(QStringLiteral("与数据库服务器的连接已断开"))) << why.toStdString();

    server->resume();
    EXPECT_EQ(presence->renew(&why), Standing::Held) << why.toStdString();
    EXPECT_TRUE(otherAsksAlone(set).startsWith(QStringLiteral("另一个程序正在使用此账套（已登录此账套）：计算机“").toUtf8()));
}

TEST_F(ServerFaultTest, ASetTakenAloneWhileTheConnectionWasDownEndsTheSessionsClaim)
{
    std::unique_ptr<AccountSetLock> presence = AccountSetLock::take(set, Kind::Shared);
    ASSERT_TRUE(presence);
    // Another program waits for the set alone, and gets it the moment the administrator ends
    // the session that holds this program's claim: before this program can take it again.
    const QString path = set;
    auto restorer = std::make_unique<OtherProgram>([path](const OtherProgram::Say& say) {
        static const db::ConnectionPtr c = db::Connection::open(path);
        say("waiting");
        c->scalar(QStringLiteral("SELECT pg_advisory_lock(?)"), {0x50726573});
        say("alone");
    });
    ASSERT_EQ(restorer->next(), QByteArray("waiting"));
    const auto waitsForTheSet = [&] {
        return open(set)->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                                                "AND objid = ?"),
                                 {0x50726573}).toInt() > 0;
    };
    QElapsedTimer asked;
    asked.start();
    while (!waitsForTheSet() && asked.elapsed() < 5000)
        QThread::msleep(20);
    server->administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                      "WHERE datname = 'faults' AND application_name LIKE 'Pelvan@%'"));
    ASSERT_EQ(restorer->next(), QByteArray("alone"));

    QString why;
    EXPECT_EQ(presence->renew(&why), Standing::Lost);
    EXPECT_TRUE(why.contains(QStringLiteral("另一个程序开始整理压缩或恢复此账套"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("请重新登录")));
    // Told once is not forgotten: the claim does not come back by itself.
    restorer.reset();
    EXPECT_EQ(presence->renew(&why), Standing::Lost);

    // A new log-in claims the set afresh; ending the lost claim leaves the new one standing.
    // The server lets go of the ended program's claim once it notices the connection gone.
    std::unique_ptr<AccountSetLock> again;
    QElapsedTimer waited;
    waited.start();
    while (!(again = AccountSetLock::take(set, Kind::Shared)) && waited.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(again);
    presence.reset();
    EXPECT_EQ(again->renew(&why), Standing::Held);
    EXPECT_TRUE(otherAsksAlone(set).startsWith(QStringLiteral("另一个程序正在使用此账套").toUtf8()));
}

TEST_F(ServerFaultTest, ADroppedDatabaseIsToldClearly)
{
    const std::unique_ptr<AccountSetLock> presence = AccountSetLock::take(set, Kind::Shared);
    const db::ConnectionPtr c = open(set);
    ASSERT_TRUE(presence && c);
    c->scalar(QStringLiteral("SELECT count(*) FROM icstockbill"));
    server->administer(QStringLiteral("DROP DATABASE faults WITH (FORCE)"));

    const QString gone = QStringLiteral("服务器上没有这个数据库");
    const db::DbError next = failureOf([&] { c->scalar(QStringLiteral("SELECT count(*) FROM icstockbill")); });
    EXPECT_TRUE(next.message().contains(gone)) << next.message().toStdString();
    QString error;
    EXPECT_FALSE(db::Connection::open(set, &error));
    EXPECT_TRUE(error.contains(gone)) << error.toStdString();
    QString why;
    EXPECT_EQ(presence->renew(&why), Standing::Lost);
    EXPECT_TRUE(why.contains(gone)) << why.toStdString();
}

TEST_F(ServerFaultTest, ARoleThatLosesItsRightsIsToldClearly)
{
    server->administer(QStringLiteral("CREATE ROLE clerk LOGIN"));
    open(set)->executeScript(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO clerk"));
    const db::ConnectionPtr clerk = open(db::SetName::withRole(set, QStringLiteral("clerk")));
    ASSERT_TRUE(clerk);
    const QString count = QStringLiteral("SELECT count(*) FROM icstockbill");
    clerk->scalar(count);

    open(set)->executeScript(QStringLiteral("REVOKE SELECT ON ALL TABLES IN SCHEMA public FROM clerk"));
    const db::DbError denied = failureOf([&] { clerk->scalar(count); });
    EXPECT_EQ(denied.kind(), db::DbError::Kind::Denied);
    EXPECT_TRUE(denied.message().startsWith(QStringLiteral("数据库用户没有在此账套中这样操作的权限，操作没有完成。")))
        << denied.message().toStdString();

    // Shut out of the database altogether, and the session ended: the next statement says so.
    server->administer(QStringLiteral("REVOKE CONNECT ON DATABASE faults FROM PUBLIC; "
                                      "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE usename = 'clerk'"));
    const db::DbError shut = failureOf([&] { clerk->scalar(count); });
    EXPECT_TRUE(shut.message().contains(QStringLiteral("数据库服务器不允许从本机以这个数据库用户连接")))
        << shut.message().toStdString();
}

} // namespace
