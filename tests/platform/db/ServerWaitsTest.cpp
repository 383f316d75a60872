// The threads that watch the program's waits on a server and its claims, and the limits on those
// waits: what one thread does must never reach into what another has let go of, and no wait of
// the window thread outlasts its limit.
#include "platform/db/AccountSetLock.h"
#include "platform/db/CancellableQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/WatchedWait.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/server/WaitLimit.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FailureOf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Whether the peer of `socket` has been shut: a read then ends at once.
bool shut(int socket)
{
    char byte;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(WaitLimitTest, ALimitEndedWhileTheWatchWaitsForItLeavesTheWatchWorking)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    {
        // The watch waits for this limit when it ends, and wakes for the next one.
        const db::WaitLimit first(pair[0], 60);
        std::this_thread::sleep_for(50ms);
    }
    {
        const db::WaitLimit next(pair[0], 1);
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(shut(pair[0]));
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(shut(pair[0]));
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(ServerPasswordsTest, ThreadsRememberAndReadPasswordsSideBySide)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                const QString uri = QStringLiteral("postgresql://u%1@host/set%2").arg(t).arg(i);
                db::ServerPasswords::remember(uri, QStringLiteral("pw%1").arg(i));
                db::ServerPasswords::setAskedFor(uri, i % 2 == 0);
                EXPECT_EQ(db::ServerPasswords::forSet(uri), QStringLiteral("pw%1").arg(i));
                EXPECT_EQ(db::ServerPasswords::wasAskedFor(uri), i % 2 == 0);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

class ServerWaitsTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server's waits";
    }

    // Ends the server's session `pid` as an administrator would.
    static void endSession(qint64 pid)
    {
        testing_support::serverAdministrator().scalar(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {pid});
    }

    // Ends the sessions that hold this test's claims on its set.
    void endClaimsSessions() const
    {
        testing_support::serverAdministrator().scalar(
            QStringLiteral("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                           "WHERE datname = ? AND application_name LIKE 'Pelvan%@%'"),
            {QUrl(setPath()).path().mid(1)});
    }
};

TEST_F(ServerWaitsTest, CancellingStopsTheStatementOfTheSessionOpenedAfterALoss)
{
    db::CancellableQuery query(setPath());
    QElapsedTimer running;
    std::thread canceller([&] {
        std::this_thread::sleep_for(2s);
        query.cancel();
    });
    running.start();
    const bool finished = query.run([](db::Connection& c) {
        // The server ends the session; the next statement opens a new one.
        endSession(c.sessionNumber());
        c.scalar(QStringLiteral("SELECT pg_sleep(20)"));
    });
    canceller.join();
    EXPECT_FALSE(finished);
    EXPECT_LT(running.elapsed(), 10000);
}

// A folder that reaches the test's server while the test lets it, then stands for a server that
// takes connections and never answers: a computer whose network stalls.
class StallingFolder {
public:
    explicit StallingFolder(const QString& setUri)
    {
        QUrl url(setUri);
        QUrlQuery query(url);
        // The port names the socket, whether the set gives it as a query item or after the host.
        const QString port = query.hasQueryItem(QStringLiteral("port")) ? query.queryItemValue(QStringLiteral("port"))
                             : url.port() >= 0                          ? QString::number(url.port())
                                                                        : QStringLiteral("5432");
        m_socket = m_dir.path() + QStringLiteral("/.s.PGSQL.") + port;
        QFile::link(query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded) + QStringLiteral("/.s.PGSQL.") + port, m_socket);
        query.removeAllQueryItems(QStringLiteral("host"));
        query.addQueryItem(QStringLiteral("host"), m_dir.path());
        url.setQuery(query);
        m_set = url.toString();
    }
    ~StallingFolder()
    {
        if (m_listener >= 0)
            ::close(m_listener);
    }

    QString set() const { return m_set; }

    void stall()
    {
        QFile::remove(m_socket);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_socket.toLocal8Bit();
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_listener, 16), 0);
    }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/pelvan-stall-XXXXXX")};
    QString m_socket;
    QString m_set;
    int m_listener = -1;
};

TEST_F(ServerWaitsTest, ClaimsAreLetGoAtOnceWhileTheWatcherWaitsForAStalledServer)
{
    StallingFolder folder(setPath());
    std::unique_ptr<db::AccountSetLock> first = db::AccountSetLock::takeOrThrow(folder.set(), db::AccountSetLock::Kind::Shared);
    std::unique_ptr<db::AccountSetLock> second = db::AccountSetLock::takeOrThrow(folder.set(), db::AccountSetLock::Kind::Shared);
    folder.stall();
    endClaimsSessions();
    // The watcher sees the loss within a second and waits for the stalled server to answer.
    std::this_thread::sleep_for(2500ms);
    QElapsedTimer letGo;
    letGo.start();
    first.reset();
    EXPECT_LT(letGo.elapsed(), 2000);
    letGo.restart();
    second.reset();
    EXPECT_LT(letGo.elapsed(), 2000);
}

// Work run off the window's thread (a log-in) waits under a bound of its own: 取消 pressed on the
// window's thread ends its wait at once, and so does the bound's time passing.
TEST_F(ServerWaitsTest, AWaitOffTheWindowsThreadEndsWhenCancelledOrWhenItsBoundPasses)
{
    struct Case {
        const char* what;
        int cancelAfterMs;   // -1: never
        int boundMs;
    };
    for (const Case& c : {Case{"cancelled", 300, 30000}, Case{"bound passed", -1, 1000}}) {
        SCOPED_TRACE(c.what);
        std::atomic_bool stop{false};
        std::promise<void> waiting;
        qint64 waited = -1;
        db::DbError::Kind kind = db::DbError::Kind::Failed;
        std::thread work([&] {
            const db::ConnectionPtr connection = db::Connection::open(setPath());
            const db::WatchedWait::Bound bound(stop, std::chrono::steady_clock::now() + std::chrono::milliseconds(c.boundMs));
            QElapsedTimer clock;
            clock.start();
            // Both the bound and 取消 count from here, however long the opening took.
            waiting.set_value();
            if (!connection)
                return;
            kind = testing_support::failureOf([&] { connection->scalar(QStringLiteral("SELECT pg_sleep(20)")); }).kind();
            waited = clock.elapsed();
        });
        waiting.get_future().wait();
        if (c.cancelAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.cancelAfterMs));
            stop = true;
        }
        work.join();
        EXPECT_EQ(kind, db::DbError::Kind::Disconnected);
        const int ends = c.cancelAfterMs >= 0 ? c.cancelAfterMs : c.boundMs;
        EXPECT_GE(waited, ends - 100);
        EXPECT_LT(waited, ends + 1500);
    }
}

TEST_F(ServerWaitsTest, TheColumnsASaveReadsAreGivenUpOnWithinSecondsWhenTheServerFallsSilent)
{
    db::Connection& c = db();
    c.columnsOfEach({QStringLiteral("icstockbill")});
    const qint64 pid = c.sessionNumber();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    QElapsedTimer waiting;
    waiting.start();
    const db::DbError lost = testing_support::failureOf([&] { c.columnsOfEach({QStringLiteral("icstockbill"), QStringLiteral("icstockbillentry")}); });
    const qint64 waited = waiting.elapsed();
    ::kill(pid_t(pid), SIGCONT);
    EXPECT_EQ(lost.kind(), db::DbError::Kind::Disconnected);
    EXPECT_LT(waited, 8000);
}

TEST_F(ServerWaitsTest, ACommitWhoseServerFallsSilentIsGivenUpOnWithinTwentySecondsAllTold)
{
    db::Connection& c = db();
    c.executeScript(QStringLiteral(
        "CREATE TABLE kept_rows (id INTEGER PRIMARY KEY);"
        "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(2); RETURN NULL; END $$;"
        "CREATE CONSTRAINT TRIGGER at_commit AFTER INSERT ON kept_rows DEFERRABLE INITIALLY DEFERRED "
        "FOR EACH ROW EXECUTE FUNCTION slow_commit();"));
    const qint64 pid = c.sessionNumber();
    // The server's process stops as it commits, its network still open: a stalled router.
    std::thread stopper([pid] {
        for (int i = 0; i < 200; ++i) {
            if (testing_support::serverAdministrator()
                    .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND wait_event = 'PgSleep'"), {pid})
                    .toInt() > 0) {
                ::kill(pid_t(pid), SIGSTOP);
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
    });
    QElapsedTimer waiting;
    waiting.start();
    const db::DbError lost = testing_support::failureOf([&] {
        db::Transaction write(c);
        c.execute(QStringLiteral("INSERT INTO kept_rows (id) VALUES (1)"));
        write.commit();
    });
    const qint64 waited = waiting.elapsed();
    stopper.join();
    ::kill(pid_t(pid), SIGCONT);
    EXPECT_EQ(lost.kind(), db::DbError::Kind::OutcomeUnknown) << lost.message().toStdString();
    EXPECT_LT(waited, 21000);
}

} // namespace
