// Rows handed over as the engine sends them (forEachRowAsSent): every row in order with the values
// a query gives, NULLs as NULLs, inside a transaction after its opening; on a server, a failure or
// a cancel midway stops the read with the rows sent before it, and the connection works on.
#include "platform/db/DbError.h"
#include "platform/db/RowsAsSent.h"
#include "tests/support/AccountSetFixture.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

class RowsAsSentTest : public testing_support::AccountSetFixture {
protected:
    // The connection still answers, outside any transaction.
    void expectWorking()
    {
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 40 + 2")).toInt(), 42);
        EXPECT_EQ(db().transactionDepth(), 0);
    }
};

// 60,000 rows, every seventh text NULL, come one by one in the query's order with its values.
TEST_F(RowsAsSentTest, ManyRowsComeInOrderWithTheirValuesAndNulls)
{
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'n' || i END AS code, CAST(i AS REAL) / 4 AS qty FROM n ORDER BY i");
    qint64 read = 0;
    qint64 nulls = 0;
    bool inOrder = true;
    const qint64 count = db::forEachRowAsSent(db(), sql, {60000}, [&](const db::RowView& row) {
        ++read;
        const qint64 i = row.integer(0);
        inOrder = inOrder && i == read && row.number(2) == double(i) / 4;
        if (i % 7 == 0) {
            ++nulls;
            inOrder = inOrder && row.isNull(1) && !row.value(1).isValid() && row.text(1).isEmpty() && row.number(1) == 0;
        } else {
            inOrder = inOrder && !row.isNull(1) && row.text(1) == QStringLiteral("n%1").arg(i);
        }
    });
    EXPECT_EQ(count, 60000);
    EXPECT_EQ(read, 60000);
    EXPECT_EQ(nulls, 8571);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(db::forEachRowAsSent(db(), QStringLiteral("SELECT 1 WHERE 1 = 0"), {}, [](const db::RowView&) {}), 0);
    expectWorking();
}

// Begun and not yet sent, a write transaction opens before the read, which sees its rows.
TEST_F(RowsAsSentTest, ATransactionsOwnRowsAreRead)
{
    db::Transaction writing(db());
    db().execute(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES (98, 1, 'a'), (98, 2, NULL)"));
    QStringList numbers;
    db::forEachRowAsSent(db(), QStringLiteral("SELECT fbillnumber FROM tblBillNoAdd WHERE ftypeid = ? ORDER BY finterid"), {98},
                         [&](const db::RowView& row) { numbers << (row.isNull(0) ? QStringLiteral("<null>") : row.text(0)); });
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("a"), QStringLiteral("<null>")}));
    writing.commit();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE ftypeid = 98")).toInt(), 2);
}

// A callback that throws stops the rows; its exception comes out, and the rows left are not handed.
TEST_F(RowsAsSentTest, ACallbackThatThrowsStopsTheRows)
{
    int handed = 0;
    EXPECT_THROW(db::forEachRowAsSent(db(),
                                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                                     "SELECT i FROM n"),
                                      {},
                                      [&](const db::RowView& row) {
                                          ++handed;
                                          if (row.integer(0) == 100)
                                              throw std::runtime_error("full");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(handed, 100);
    expectWorking();
}

// The server fails at the 5,000th row: the 4,999 before it were handed over, then the failure
// is thrown, and the next statement runs.
TEST_F(RowsAsSentTest, AFailureMidwayComesAfterTheRowsBeforeIt)
{
    if (!onServer())
        GTEST_SKIP() << "a server's failure midway";
    qint64 handed = 0;
    EXPECT_THROW(db::forEachRowAsSent(db(), QStringLiteral("SELECT i, 1 / (5000 - i) FROM generate_series(1, 10000) AS i"), {},
                                      [&](const db::RowView& row) { handed += row.integer(0) == handed + 1 ? 1 : 1000000; }),
                 db::DbError);
    EXPECT_EQ(handed, 4999);
    expectWorking();
}

// Another thread cancels a read of five million rows after its first thousand: the read ends
// with a failure long before its end, and the connection works on.
TEST_F(RowsAsSentTest, ACancelFromAnotherThreadStopsTheRead)
{
    if (!onServer())
        GTEST_SKIP() << "a server's cancel midway";
    std::promise<void> started;
    std::atomic<qint64> handed{0};
    const std::function<void()> cancel = db().canceller();
    std::thread canceller([&cancel, begun = started.get_future()] {
        begun.wait();
        cancel();
    });
    EXPECT_THROW(db::forEachRowAsSent(db(), QStringLiteral("SELECT i FROM generate_series(1, 5000000) AS i"), {},
                                      [&](const db::RowView&) {
                                          if (++handed == 1000)
                                              started.set_value();
                                      }),
                 db::DbError);
    canceller.join();
    EXPECT_GE(handed.load(), 1000);
    EXPECT_LT(handed.load(), 5000000);
    expectWorking();
}

} // namespace
