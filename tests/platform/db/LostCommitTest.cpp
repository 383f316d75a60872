// A write whose COMMIT went out and whose answer never came back: the program learns by itself
// whether the server kept it, and never says "nothing was saved" of work that is in the set.
// The cuts and stalls come from a relay that reads the program's messages and knows which of
// them holds COMMIT; the writer is a clerk's role of least rights.
#include "bench/LatencyRelay.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/LostCommit.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <optional>
#include <thread>

namespace {

using AtCommit = LatencyRelay::AtCommit;

const QString kNothingSaved = QStringLiteral("没有保存任何内容");
const QString kCannotTell = QStringLiteral("无法得知");

class LostCommitTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server's answers";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        QString error;
        c = db::Connection::open(clerk->set(), &error);
        ASSERT_TRUE(c) << error.toStdString();
    }

    void TearDown() override
    {
        c.reset();
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // Rows of `item` in a table of little weight, as the owner sees them.
    int rowsOf(int item)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart WHERE fitemid = ?"), {item}).toInt();
    }

    static db::Connection::Statement insertOf(int item)
    {
        return {QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (?, '2024-01-01', '2024-01-31')"),
                {item}};
    }

    // One write of `item`'s row, committed as `commit` does it; what it threw, empty when nothing.
    QString write(int item, const std::function<void(db::Transaction&)>& commit)
    {
        try {
            db::Transaction tx(*c);
            c->execute(insertOf(item).sql, insertOf(item).params);
            commit(tx);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    }

    // Another connection of the clerk's, and its session as the server tells it.
    db::ConnectionPtr openClerks()
    {
        QString error;
        db::ConnectionPtr other = db::Connection::open(clerk->set(), &error);
        EXPECT_TRUE(other) << error.toStdString();
        return other;
    }
    static db::LostCommit::Session sessionOf(db::Connection& other)
    {
        return {other.sessionNumber(),
                other.scalar(QStringLiteral("SELECT backend_start::text FROM pg_stat_activity WHERE pid = pg_backend_pid()")).toString()};
    }
    bool alive(qint64 pid)
    {
        return c->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() == 1;
    }
    // Ends `session` as the program does before it asks after a lost commit; how many it ended.
    int end(const db::LostCommit::Session& session) { return c->scalar(QString::fromLatin1(db::LostCommit::ending(session))).toInt(); }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
    db::ConnectionPtr c;
};

// Two ways a write commits: COMMIT with the last statements and the wait for the disk in one
// exchange (a new bill), or on its own (审核, 删除, costing, closing).
const struct Committing {
    const char* name;
    std::function<void(db::Transaction&)> commit;
} kCommits[] = {
    {"with its last statements", [](db::Transaction& tx) { tx.commitAfter({{QStringLiteral("SELECT 1"), {}}}); }},
    {"on its own", [](db::Transaction& tx) { tx.commit(); }},
};

TEST_F(LostCommitTest, AWriteCutOffAfterItsCommitWentOutIsKnownSavedOnce)
{
    int item = 100;
    for (const Committing& committing : kCommits) {
        SCOPED_TRACE(committing.name);
        ++item;
        clerk->relay().atNextCommit(AtCommit::Cut);
        const QString told = write(item, committing.commit);
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        EXPECT_EQ(rowsOf(item), 1);
        // The connection goes on.
        EXPECT_TRUE(write(item + 50, committing.commit).isEmpty());
        EXPECT_EQ(rowsOf(item + 50), 1);
    }
}

TEST_F(LostCommitTest, AWriteWhoseBatchNeverReachedTheServerIsKnownNotSavedAndSaysSoAlone)
{
    int item = 200;
    for (const Committing& committing : kCommits) {
        SCOPED_TRACE(committing.name);
        ++item;
        clerk->relay().atNextCommit(AtCommit::Drop);
        const QString told = write(item, committing.commit);
        EXPECT_TRUE(told.contains(kNothingSaved)) << told.toStdString();
        EXPECT_FALSE(told.contains(kCannotTell)) << told.toStdString();
        EXPECT_EQ(rowsOf(item), 0);
    }
}

// The server's answers are held back with the connection open: the program gives up on it
// within the statements' limit (15 s and 5 s more) and then learns what became of the write.
TEST_F(LostCommitTest, AWriteWhoseAnswersStallAfterItsCommitWentOutIsKnownSaved)
{
    constexpr qint64 kStatementsMs = 20000, kSettleMs = 15000;
    clerk->relay().atNextCommit(AtCommit::Stall);
    QElapsedTimer waited;
    waited.start();
    const QString told = write(301, kCommits[0].commit);
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    EXPECT_LT(waited.elapsed(), kStatementsMs + kSettleMs);
    EXPECT_EQ(rowsOf(301), 1);
}

// The question of what became of a write waits for the write's transaction, which may still be
// ending on the server (its program stalled, say): refused after a moment, it leaves the
// connection outside any transaction, and asked again once that transaction ended, it answers.
// Of a write undone it answers so for good: the key is spent, and a write that still arrives
// with it is refused.
TEST_F(LostCommitTest, AQuestionAboutAWriteStillEndingLeavesTheConnectionAsItFoundIt)
{
    ASSERT_TRUE(write(401, kCommits[1].commit).isEmpty());
    const db::ConnectionPtr other = openAnother();
    std::optional<db::Transaction> holding(std::in_place, *other);
    other->execute(insertOf(402).sql, insertOf(402).params);
    const QString key = other->writeKey();
    ASSERT_FALSE(key.isEmpty());

    // The question's answer is waited for 5 s: the write still ending, a little less.
    constexpr qint64 kAnswerMs = 5000;
    QElapsedTimer waited;
    waited.start();
    EXPECT_THROW(c->holdsWrite(key), db::DbError);
    EXPECT_LT(waited.elapsed(), kAnswerMs);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT 41 + 1")).toInt(), 42);
    holding->commit();
    EXPECT_TRUE(c->holdsWrite(key));
    EXPECT_TRUE(write(403, kCommits[1].commit).isEmpty());

    holding.emplace(*other);
    other->execute(insertOf(404).sql, insertOf(404).params);
    const QString undone = other->writeKey();
    holding.reset();
    EXPECT_FALSE(c->holdsWrite(undone));
    EXPECT_FALSE(c->holdsWrite(undone));
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO tblWriteKey (fkey) VALUES (?)"), {undone}), db::DbError);
}

// The network keeps back a write's batch holding COMMIT and hands it on after the program gave
// up on it. Before it answers, the program ends the session the batch was meant for: "not
// saved" is said once that session is gone, and the batch, arriving, runs nowhere.
TEST_F(LostCommitTest, AWriteTheNetworkHoldsBackIsKnownNotSavedOnceItsSessionIsGone)
{
    int item = 500;
    long late = 0;
    for (const Committing& committing : kCommits) {
        SCOPED_TRACE(committing.name);
        ++item;
        ASSERT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        const qint64 session = c->sessionNumber();
        clerk->relay().atNextCommit(AtCommit::Late);
        const QString told = write(item, committing.commit);
        EXPECT_TRUE(clerk->relay().commitMet());
        EXPECT_TRUE(told.contains(kNothingSaved)) << told.toStdString();
        EXPECT_FALSE(alive(session));

        clerk->relay().deliverLate();
        QElapsedTimer waited;
        waited.start();
        while (clerk->relay().lateOver() <= late && waited.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_EQ(clerk->relay().lateOver(), ++late);
        EXPECT_EQ(rowsOf(item), 0);
    }
}

// The network passes a batch on up to its COMMIT and stalls there, the connection open: the
// server's session waits for the rest in the middle of the batch, where the server's own bound
// on a session idle in its transaction never ends it. The program gives up on the answer within
// the statements' limit, ends that session, and so can say the write was not saved.
TEST_F(LostCommitTest, AWriteWhoseBatchStallsBeforeItsCommitIsKnownNotSavedOnceItsSessionIsGone)
{
    ASSERT_EQ(c->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
    const qint64 session = c->sessionNumber();
    clerk->relay().stallCommitFrom("COMMIT");
    const QString told = write(701, kCommits[0].commit);
    EXPECT_TRUE(clerk->relay().commitMet());
    EXPECT_TRUE(told.contains(kNothingSaved)) << told.toStdString();
    EXPECT_FALSE(alive(session));
    EXPECT_EQ(rowsOf(701), 0);
}

// The end of a lost commit's session: only where it waits for its program (idle, or inside its
// transaction), and only the session asked for. One still running a statement is left to end
// it; one with the same process id that began at another time (a later session given the id,
// another server's) is left alone, and a time that is no server's asks for nothing.
TEST_F(LostCommitTest, TheSessionOfALostCommitIsEndedOnlyWhereItWaitsForItsProgram)
{
    const db::ConnectionPtr idle = openClerks();
    ASSERT_TRUE(idle);
    const db::LostCommit::Session waiting = sessionOf(*idle);
    ASSERT_FALSE(waiting.started.isEmpty());
    EXPECT_EQ(end({waiting.pid, QStringLiteral("2000-01-01 00:00:00+00")}), 0);
    EXPECT_TRUE(alive(waiting.pid));
    for (const QString& hostile : QStringList{QString(), QStringLiteral("x"), QStringLiteral("2000-01-01' OR true --"),
                                   waiting.started + QStringLiteral("'); SELECT pg_terminate_backend(pg_backend_pid()); --")})
        EXPECT_TRUE(db::LostCommit::ending({waiting.pid, hostile}).isEmpty()) << hostile.toStdString();
    EXPECT_TRUE(db::LostCommit::ending({0, waiting.started}).isEmpty());

    const db::ConnectionPtr busy = openClerks();
    ASSERT_TRUE(busy);
    const db::LostCommit::Session running = sessionOf(*busy);
    ASSERT_FALSE(db::LostCommit::ending(running).isEmpty());
    bool slept = false;
    std::thread sleeping([&busy, &slept] {
        try {
            busy->scalar(QStringLiteral("SELECT pg_sleep(2)"));
            slept = true;
        } catch (const db::DbError&) {
        }
    });
    QElapsedTimer waited;
    waited.start();
    while (c->scalar(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = ?"), {running.pid}).toString() != QLatin1String("active")
           && waited.elapsed() < 5000)
        QThread::msleep(10);
    int ended = -1;
    EXPECT_NO_THROW(ended = end(running));
    EXPECT_EQ(ended, 0);
    sleeping.join();
    EXPECT_TRUE(slept);
    EXPECT_TRUE(alive(running.pid));

    EXPECT_EQ(end(waiting), 1);
    EXPECT_FALSE(alive(waiting.pid));

    const db::ConnectionPtr writing = openClerks();
    ASSERT_TRUE(writing);
    const db::LostCommit::Session inside = sessionOf(*writing);
    {
        db::Transaction tx(*writing);
        writing->execute(insertOf(601).sql, insertOf(601).params);
        EXPECT_EQ(end(inside), 1);
        EXPECT_FALSE(alive(inside.pid));
    }
    EXPECT_EQ(rowsOf(601), 0);
}

} // namespace
