#include "bench/LatencyRelay.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ServerPlace.h"
#include "platform/db/SetName.h"
#include "tests/support/ClosingHost.h"
#include "tests/support/OwnServer.h"
#include "tests/support/SilentHost.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using db::SetName::Server;
using testing_support::OwnServer;

// A set named on a primary and the servers that may take its place: the program reaches
// whichever of them takes writes, passes one that does not answer after a few seconds, when
// it opens a connection and when it opens one again, and says which server it is on.
class ServerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        primary = std::make_unique<OwnServer>(QStringLiteral("standbys"), OwnServer::freePort());
    }

    static Server serverOf(const OwnServer& own) { return db::SetName::serversOf(own.setOverNetwork()).first(); }
    static QString place(const Server& server) { return server.host + QLatin1Char(':') + server.port; }

    QString listed(const QList<Server>& servers) const
    {
        const QString one = primary->setOverNetwork();
        return db::SetName::withServers(one, servers, QStringLiteral("standbys"), db::SetName::partsOf(one).role);
    }

    db::ConnectionPtr open(const QString& set) const
    {
        QString error;
        db::ConnectionPtr c = db::Connection::open(set, &error);
        EXPECT_TRUE(c) << error.toStdString();
        return c;
    }

    // Ends the sessions of the set on `server`; `c` learns of it before its next statement.
    static void endSessions(OwnServer& server, db::Connection& c)
    {
        server.administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                         "WHERE datname = 'standbys'"));
        QElapsedTimer waited;
        waited.start();
        while (!c.closed() && waited.elapsed() < 5000)
            QThread::msleep(20);
    }

    std::unique_ptr<OwnServer> primary;
};

TEST_F(ServerListTest, AServerThatDoesNotAnswerIsPassedForTheNextOnOpeningAndOnOpeningAgain)
{
    const testing_support::SilentHost dead;
    const Server live = serverOf(*primary);
    const QString set = listed({{QStringLiteral("127.0.0.1"), QString::number(dead.port())}, live});
    const db::ConnectionPtr c = open(set);
    ASSERT_TRUE(c);
    EXPECT_EQ(db::ServerPlace::instance().of(set), place(live));
    // Opened again, the connection tries the silent server first once more, and passes it in
    // time: the reconnect's limit covers every server's share.
    endSessions(*primary, *c);
    ASSERT_TRUE(c->closed());
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    EXPECT_EQ(db::ServerPlace::instance().of(set), place(live));
}

// A first server that falls silent costs the log-in its share, and the connections that follow
// nothing: each begins with the server the program's connections reached last, and tries the
// silent one last.
TEST_F(ServerListTest, ASilentFirstServerCostsOnlyTheConnectionThatFoundItSilent)
{
    // A silent server's share, and what a connection to a live one takes at most on a loaded machine.
    constexpr qint64 kShareMs = 4000, kOpenMs = 2500;
    const testing_support::SilentHost dead;
    const QString set = listed({{QStringLiteral("127.0.0.1"), QString::number(dead.port())}, serverOf(*primary)});
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(open(set));
    EXPECT_GE(took.elapsed(), kShareMs);
    for (int next = 0; next < 2; ++next) {
        took.restart();
        ASSERT_TRUE(open(set));
        EXPECT_LT(took.elapsed(), kOpenMs);
    }
}

// The processor time this process has spent so far, in milliseconds.
qint64 processorMs()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return (qint64(used.ru_utime.tv_sec) + used.ru_stime.tv_sec) * 1000 + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
}

TEST_F(ServerListTest, AServerThatTakesTheConnectionAndHangsUpIsPassedForTheNextWithoutSpinning)
{
    using Manner = testing_support::ClosingHost::Manner;
    const struct {
        const char* name;
        Manner manner;
    } cases[] = {
        {"hangs up at once", Manner::AtOnce},
        {"hangs up once the client has spoken", Manner::AfterFirstWords},
        {"turns encryption down, reads the log-in and hangs up with a word of why", Manner::AfterTheLogIn},
    };
    const Server live = serverOf(*primary);
    const QString write = QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (%1, '2024-01-01', '2024-01-31')");
    int written = 0;
    for (const auto& host : cases) {
        SCOPED_TRACE(host.name);
        const testing_support::ClosingHost closing(host.manner);
        const QString set = listed({{QStringLiteral("127.0.0.1"), QString::number(closing.port())}, live});
        const qint64 spentBefore = processorMs();
        QElapsedTimer took;
        took.start();
        const db::ConnectionPtr c = open(set);
        ASSERT_TRUE(c);
        EXPECT_EQ(db::ServerPlace::instance().of(set), place(live));
        // The next command after a loss opens it again the same way, as often as it is lost,
        // and its write lands on the next server.
        for (int loss = 0; loss < 3; ++loss) {
            endSessions(*primary, *c);
            ASSERT_TRUE(c->closed());
            c->execute(write.arg(100 + ++written));
            EXPECT_EQ(db::ServerPlace::instance().of(set), place(live));
        }
        // Each opening knocked at the first server once, and none waited for it.
        EXPECT_LE(closing.taken(), 4);
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_LT(processorMs() - spentBefore, 1000);
    }
    const db::ConnectionPtr onLive = open(primary->setOverNetwork());
    ASSERT_TRUE(onLive);
    EXPECT_EQ(onLive->scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart WHERE fitemid > 100")).toInt(), written);
}

// A write whose server falls silent under it (a dead machine behind a router that keeps the
// connection open) is given up within the bound of a write's statement, 15 s and 5 s more for the
// answer; the next command reaches the next server at once, the silent one tried last.
TEST_F(ServerListTest, AWriteOnAServerThatFallsSilentEndsWithinItsBoundAndTheNextServerIsTakenAtOnce)
{
    constexpr qint64 kWriteBoundMs = 20000, kSlackMs = 3000;
    OwnServer next(QStringLiteral("standbys"), OwnServer::freePort());
    LatencyRelay relay(primary->set());
    const QString set = listed({{QStringLiteral("127.0.0.1"), QString::number(relay.port())}, serverOf(next)});
    const db::ConnectionPtr c = open(set);
    ASSERT_TRUE(c);
    const QString write = QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (1, '2024-01-01', '2024-01-31')");
    c->execute(write);
    relay.hold(true);
    QElapsedTimer took;
    took.start();
    EXPECT_THROW(c->execute(write), db::DbError);
    EXPECT_LT(took.elapsed(), kWriteBoundMs + kSlackMs);
    took.restart();
    c->execute(write);
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(db::ServerPlace::instance().of(set), place(serverOf(next)));
    relay.hold(false);
}

TEST_F(ServerListTest, AConnectionOpenedAgainOnTheOtherServerSaysItMoved)
{
    OwnServer standby(QStringLiteral("standbys"), OwnServer::freePort());
    const QString set = listed({serverOf(*primary), serverOf(standby)});
    const db::ConnectionPtr c = open(set);
    ASSERT_TRUE(c);
    EXPECT_EQ(db::ServerPlace::instance().of(set), place(serverOf(*primary)));
    QStringList moves;
    const QMetaObject::Connection told = QObject::connect(
        &db::ServerPlace::instance(), &db::ServerPlace::moved,
        [&](const QString& name, const QString& server) { moves << name + QLatin1Char('>') + server; });
    primary->crash();
    QElapsedTimer waited;
    waited.start();
    while (!c->closed() && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    EXPECT_EQ(moves, QStringList{set + QLatin1Char('>') + place(serverOf(standby))});
    // Back on the first server, it says so again.
    primary->resume();
    endSessions(standby, *c);
    standby.crash();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    EXPECT_EQ(moves.size(), 2);
    EXPECT_EQ(db::ServerPlace::instance().of(set), place(serverOf(*primary)));
    QObject::disconnect(told);
}

} // namespace
