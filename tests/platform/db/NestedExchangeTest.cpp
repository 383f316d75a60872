// Work that reaches a server connection while the window thread waits on it for an answer (a
// timer or a queued event, which the thread handles once the waiting window shows) is refused
// with a word of why, before it sends anything; the exchange under way ends as it would have,
// its answer whole, and the connection serves the next statements as before.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowView.h"
#include "platform/db/WatchedWait.h"
#include "platform/ui/prompts/WaitDialogWatcher.h"
#include "tests/support/AccountSetFixture.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class NestedExchangeTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a file has no exchange to wait for";
        ui::WaitDialogWatcher::watchTheWindowThread();
        db().executeScript(QStringLiteral("CREATE TABLE probe (n INTEGER)"));
    }

    void TearDown() override
    {
        db::WatchedWait::watchWith({});
        AccountSetFixture::TearDown();
    }

    qint64 probeRows() { return db().scalar(QStringLiteral("SELECT count(*) FROM probe")).toLongLong(); }
};

const QString kInsert = QStringLiteral("INSERT INTO probe (n) VALUES (?)");

struct NestedUse {
    const char* what;
    std::function<void(db::Connection&)> use;
};

const NestedUse kUses[] = {
    {"a read", [](db::Connection& c) { c.scalar(QStringLiteral("SELECT 7")); }},
    {"a write in a transaction",
     [](db::Connection& c) {
         db::Transaction tx(c);
         c.execute(kInsert, {1});
         tx.commit();
     }},
    {"a write on its own", [](db::Connection& c) { c.execute(kInsert, {2}); }},
    {"a read row by row", [](db::Connection& c) { c.forEachRow(QStringLiteral("SELECT n FROM probe"), {}, [](const db::RowView&) {}); }},
    {"a look whether the connection was lost", [](db::Connection& c) { c.renewIfLost(); }},
};

TEST_F(NestedExchangeTest, WorkReachingAConnectionThatWaitsForAnAnswerIsRefusedAndTheExchangeGoesOn)
{
    for (const NestedUse& nested : kUses) {
        SCOPED_TRACE(nested.what);
        db::Connection& c = db();
        // In a transaction and out of one: the nested work must leave either as it was.
        for (const bool inTransaction : {false, true}) {
            SCOPED_TRACE(inTransaction ? "the waiting exchange in a transaction" : "the waiting exchange on its own");
            std::optional<QString> told;   // what the nested work ended with; empty when it went through
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                try {
                    nested.use(c);
                    told = QString();
                } catch (const db::DbError& e) {
                    told = e.message();
                }
            });
            // The waiting window shows after a second; from then on the thread handles its timers.
            timer.start(1200);
            std::optional<db::Transaction> tx;
            if (inTransaction) {
                tx.emplace(c);
                c.execute(kInsert, {10});
            }
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT 42 FROM pg_sleep(2)")).toInt(), 42);
            ASSERT_TRUE(told.has_value()) << "the timer did not fire during the wait";
            EXPECT_TRUE(told->startsWith(QStringLiteral("程序正在等待数据库服务器对上一步的回答，这一步没有做。")))
                << told->toStdString();
            if (tx)
                tx->commit();
            EXPECT_EQ(c.transactionDepth(), 0);
        }
        // Only the waiting transaction's row is in; the connection serves the same statements.
        EXPECT_EQ(probeRows(), 1);
        c.execute(kInsert, {3});
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT sum(n) FROM probe")).toInt(), 13);
        c.execute(QStringLiteral("DELETE FROM probe"));
    }
}

} // namespace
