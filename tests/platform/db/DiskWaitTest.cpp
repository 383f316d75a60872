// A server that keeps a commit but cannot say it is safe on its disk (a synchronous standby
// that never answers): the write stands, the wait for the disk ends within the commit's limit,
// and the program says that it could not confirm the work is kept safe.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/HeldCommits.h"
#include "tests/support/OwnServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The commit's answer is waited for 5 s; a lost one asks again on a new connection, once more 5 s.
constexpr qint64 kCommitLimitMs = 2 * 5000, kSlackMs = 4000;

TEST(DiskWaitTest, AWriteWhoseWaitForTheDiskHangsIsKeptAndToldUnconfirmedWithinTheCommitsLimit)
{
    if (!testing_support::OwnServer::serverPass())
        GTEST_SKIP() << "runs in the server pass";
    testing_support::OwnServer server(QStringLiteral("diskwait"));
    testing_support::HeldCommits held(server, QStringLiteral("diskwait"));
    QString error;
    const db::ConnectionPtr c = db::Connection::open(server.set(), &error);
    ASSERT_TRUE(c) << error.toStdString();

    // With its last statements, and asked of again as after a lost answer.
    QElapsedTimer waited;
    waited.start();
    QList<db::Recordset> read;
    try {
        db::Transaction tx(*c);
        c->execute(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (1, '2024-01-01', '2024-01-31')"));
        read = tx.commitAfter({{QStringLiteral("SELECT 7"), {}}});
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_LT(waited.elapsed(), kCommitLimitMs + kSlackMs);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().rows().value(0).value(0).toInt(), 7);
    const QString caution = c->takeCommitCaution();
    EXPECT_TRUE(caution.contains(QStringLiteral("已经收到并保存了刚才的内容"))) << caution.toStdString();
    EXPECT_TRUE(caution.contains(QStringLiteral("没有确认它已经安全地存放好"))) << caution.toStdString();
    EXPECT_TRUE(c->takeCommitCaution().isEmpty());

    waited.restart();
    EXPECT_TRUE(c->holdsWrite(c->writeKey()));
    EXPECT_LT(waited.elapsed(), kCommitLimitMs + kSlackMs);
    EXPECT_FALSE(c->takeCommitCaution().isEmpty());
    held.forget();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart WHERE fitemid = 1")).toInt(), 1);
}

} // namespace
