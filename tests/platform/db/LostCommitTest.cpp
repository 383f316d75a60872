// A write whose COMMIT went out and whose answer never came back: the program learns by itself
// whether the server kept it, and never says "nothing was saved" of work that is in the set.
// The cuts and stalls come from a relay that reads the program's messages and knows which of
// them holds COMMIT; the writer is a clerk's role of least rights.
#include "bench/LatencyRelay.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>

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

} // namespace
