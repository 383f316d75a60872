// A primary with a streaming standby; the standby is promoted and the old primary started again
// by mistake. A program that has never seen the set (a new computer, a wiped data folder), whose
// set's name lists both servers, logs in on neither, whichever it lists first, and is told which
// two servers both take writes; once the administrator has stopped the old one, it works on the
// new one. One server named twice, by two names, is no pair of primaries.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SavingClerks.h"
#include "tests/support/StandbyServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testing_support::OwnServer;
using testing_support::SavingClerks;
using testing_support::StandbyServer;

const QString kDatabase = QStringLiteral("rivals");

QString listing(int first, int second)
{
    return QStringLiteral("postgresql://clerk@127.0.0.1:%1,127.0.0.1:%2/%3?target_session_attrs=read-write").arg(first).arg(second).arg(kDatabase);
}

QString place(int port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// The log-in's opening of the set: its table is looked for first.
db::ConnectionPtr logIn(const QString& set, QString* why)
{
    return db::Connection::open(set, why, db::Connection::OpenMode::ExistingFile, QStringLiteral("tblSystemInfo"));
}

// The old primary, killed, is started again as a primary.
void startAgain(OwnServer& primary)
{
    for (int attempt = 0;; ++attempt) {
        try {
            primary.resume();
            return;
        } catch (const std::runtime_error&) {
            // Its sessions outlive the killed process a moment.
            ASSERT_LT(attempt, 50) << "the old primary did not start again";
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

// A program that never saw the set, whose set's name lists the old primary and the other server
// in either order, logs in on neither, is told of both and why (`what`), and a connection of its
// own writes on neither.
void expectRefusedEitherWay(int oldPort, int otherPort, const QString& what)
{
    for (const QString& set : {listing(oldPort, otherPort), listing(otherPort, oldPort)}) {
        QString why;
        EXPECT_FALSE(logIn(set, &why)) << set.toStdString();
        EXPECT_TRUE(why.contains(place(oldPort)) && why.contains(place(otherPort)) && why.contains(what)) << why.toStdString();
        const db::ConnectionPtr apart = db::Connection::open(set, &why);
        ASSERT_TRUE(apart) << why.toStdString();
        EXPECT_THROW(apart->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)")), db::DbError);
    }
}

// What was written on the server at `port`.
int probesOn(int port)
{
    const db::ConnectionPtr c = db::Connection::open(QStringLiteral("postgresql://clerk@127.0.0.1:%1/%2").arg(port).arg(kDatabase));
    return c ? c->scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt() : -1;
}

TEST(RivalPrimaryTest, AProgramThatNeverSawTheSetLogsInOnNeitherOfTwoPrimaries)
{
    if (!OwnServer::serverPass())
        GTEST_SKIP() << "runs in the server pass";
    const int primaryPort = OwnServer::freePort();
    OwnServer primary(kDatabase, primaryPort);
    const SavingClerks clerksRole(primary);
    const int standbyPort = OwnServer::freePort();
    StandbyServer standby(primary, primaryPort, standbyPort);
    const QTemporaryDir computer;
    const QByteArray own = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", computer.path().toUtf8());

    // While the standby streams from it, the primary is the one.
    QString why;
    EXPECT_TRUE(logIn(listing(primaryPort, standbyPort), &why)) << why.toStdString();
    EXPECT_TRUE(logIn(listing(standbyPort, primaryPort), &why)) << why.toStdString();

    primary.killPostmaster();
    standby.promote();
    startAgain(primary);
    // The computer has seen nothing of the set since the standby took over.
    const QTemporaryDir fresh;
    qputenv("XDG_DATA_HOME", fresh.path().toUtf8());
    expectRefusedEitherWay(primaryPort, standbyPort, QStringLiteral("两台都在接受写入"));

    // Nothing was written on either; the administrator stops the old primary, and the program
    // works on the new one.
    for (const int port : {primaryPort, standbyPort})
        EXPECT_EQ(probesOn(port), 0) << port;
    primary.crash();
    const db::ConnectionPtr settled = logIn(listing(primaryPort, standbyPort), &why);
    ASSERT_TRUE(settled) << why.toStdString();
    settled->execute(QStringLiteral("INSERT INTO probe (who) VALUES (1)"));
    EXPECT_EQ(settled->scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 1);
    // One server named twice is one primary.
    const QString twice = QStringLiteral("postgresql://clerk@127.0.0.1:%1,localhost:%1/%2?target_session_attrs=read-write").arg(standbyPort).arg(kDatabase);
    EXPECT_TRUE(logIn(twice, &why)) << why.toStdString();
    qputenv("XDG_DATA_HOME", own);
}

// The set's name lists the old primary and a standby that follows the promoted one, on its newer
// timeline: whichever comes first, the program, which passes the standby to reach a server that
// takes writes, logs in on neither and writes nowhere.
TEST(RivalPrimaryTest, AProgramThatNeverSawTheSetLogsInNeitherBesideAStandbyOnANewerTimeline)
{
    if (!OwnServer::serverPass())
        GTEST_SKIP() << "runs in the server pass";
    const int primaryPort = OwnServer::freePort();
    OwnServer primary(kDatabase, primaryPort);
    const SavingClerks clerksRole(primary);
    const int promotedPort = OwnServer::freePort();
    StandbyServer promoted(primary, primaryPort, promotedPort);
    const int followerPort = OwnServer::freePort();
    StandbyServer follower(primary, primaryPort, followerPort);
    primary.killPostmaster();
    promoted.promote();
    // The follower now streams from the promoted server, and has reached its timeline.
    follower.administer(QStringLiteral("ALTER SYSTEM SET primary_conninfo = 'host=127.0.0.1 port=%1 user=postgres'").arg(promotedPort));
    follower.administer(QStringLiteral("SELECT pg_reload_conf()"));
    promoted.administer(QStringLiteral("CHECKPOINT"));
    const db::ConnectionPtr onFollower = db::Connection::open(follower.uriOf(QStringLiteral("postgres")));
    ASSERT_TRUE(onFollower);
    for (int attempt = 0; onFollower->scalar(QStringLiteral("SELECT timeline_id FROM pg_control_checkpoint()")).toInt() < 2; ++attempt) {
        ASSERT_LT(attempt, 100) << "the follower did not reach the new timeline";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        follower.administer(QStringLiteral("CHECKPOINT"));
    }
    startAgain(primary);

    const QTemporaryDir fresh;
    const QByteArray own = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", fresh.path().toUtf8());
    expectRefusedEitherWay(primaryPort, followerPort, QStringLiteral("较新的时间线"));
    EXPECT_EQ(probesOn(primaryPort), 0);
    qputenv("XDG_DATA_HOME", own);
}

} // namespace
