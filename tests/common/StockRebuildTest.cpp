/*
 * Checks that the stock table can be derived again from initial rows and bills alone. Each test
 * writes a history through the fixture, runs the rebuild and compares the rows of tblTimeStock
 * with a hand-made sum. Some tests first plant a wrong row there, so that a rebuild that did
 * nothing would be noticed. The later tests also close periods, which adds balance rows that the
 * sum must not take in twice.
 */
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/DbError.h"
#include "tests/support/InjectedFault.h"
#include "tests/common/StockBooksFixture.h"

using Period = PeriodClose::Period;

namespace {

constexpr qint64 A = 24;
constexpr qint64 B = 25;

} // namespace

class StockRebuildTest : public StockBooksFixture {
protected:
    void rebuild() { StockRebuild::rebuild(db()); }
    int stockRows() { return int(number(QStringLiteral("SELECT count(*) FROM tblTimeStock"))); }
};

TEST_F(StockRebuildTest, AnEmptySetLeavesNoStock)
{
    // The planted row has no history behind it, so the rebuild has to delete it and not merely
    // insert nothing.
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, 1, 1)"), {A});
    rebuild();
    EXPECT_EQ(stockRows(), 0);
}

// One history per case: what the item's stock must be afterwards.
TEST_F(StockRebuildTest, EachKindOfLineCountsByTheCurrentStockRule)
{
    struct Case {
        const char* what;
        QList<Bill> bills;
        double qty;
        double amount;
    };
    const QDate day(2024, 1, 10);
    const QList<Case> cases = {
        {"inbound then outbound cancel out, the row stays", {{1, day, {{A, 4, 40}}}, {3, day, {{A, 4, 40}}}}, 0, 0},
        {"a cancelled bill counts for nothing", {{1, day, {{A, 4, 40}}}, {1, day, {{A, 9, 90}}, 1, 1}}, 4, 40},
        {"unchecked and future bills count", {{1, day, {{A, 4, 40}}, 0}, {1, QDate(2030, 1, 1), {{A, 1, 10}}}}, 5, 50},
        {"a stock-count loss of -3 lowers the stock", {{1, day, {{A, 10, 100}}}, {5, day, {{A, -3, -30}}}}, 7, 70},
        {"a red issue of -2 raises the stock", {{1, day, {{A, 10, 100}}}, {3, day, {{A, -2, -20}}, 1, 0, 1}}, 12, 120},
        {"an empty amount adds nothing", {{1, day, {{A, 10, 100}}}, {1, day, {{A, 1, QVariant()}}}}, 11, 100},
    };
    for (const Case& c : cases) {
        // Without this the bills of earlier cases would add up, and the second case would find 4
        // more than it expects.
        clear();
        for (const Bill& bill : c.bills)
            addBill(bill);
        rebuild();
        // One row is expected even in the first case, where 4 in and 4 out leave a quantity of 0.
        EXPECT_EQ(stockRows(), 1) << c.what;
        EXPECT_DOUBLE_EQ(stockQty(A), c.qty) << c.what;
        EXPECT_DOUBLE_EQ(stockAmount(A), c.amount) << c.what;
    }
}

TEST_F(StockRebuildTest, KindsOutsideTheRuleGiveNoRow)
{
    for (int kind : {0, 2, 4, 6, 7, 8, 9})
        addBill({kind, QDate(2024, 1, 5), {{B, 3, 30}}});
    // The initial row of A gives the rebuild something to write, so the single row shows that it
    // ran and left B out.
    addInitial(A, 2, 20);
    rebuild();
    EXPECT_EQ(stockRows(), 1);
    EXPECT_DOUBLE_EQ(stockQty(A), 2);
}

TEST_F(StockRebuildTest, AFailingInsertKeepsThePreviousStock)
{
    addBill({1, QDate(2024, 1, 5), {{A, 3, 30}}});
    // 99 is far from the 3 that the bill would give, so the last check tells the old row from a
    // rebuilt one.
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, 99, 990)"), {A});
    // The fault comes after the planted row, because it makes inserts into this table fail.
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblTimeStock"), QStringLiteral("INSERT"));
    EXPECT_THROW(rebuild(), db::DbError);
    EXPECT_DOUBLE_EQ(stockQty(A), 99);
}

TEST_F(StockRebuildTest, TheProgressTickHearsBothStatements)
{
    addBill({1, QDate(2024, 1, 5), {{A, 3, 30}}});
    QList<int> steps;
    // Repeated ticks of one step are folded into one entry, so the check is on the order of the
    // steps and not on how often each is reported.
    StockRebuild::rebuild(db(), [&](int step) { if (steps.isEmpty() || steps.last() != step) steps << step; });
    EXPECT_EQ(steps, (QList<int>{0, 1}));
}

// Initial 5, January +10, January closed: the closing and opening rows must not count again.
TEST_F(StockRebuildTest, AClosedPeriodNeverChangesTheStock)
{
    addInitial(A, 5, 50);
    addBill({1, QDate(2024, 1, 20), {{A, 10, 100}}});
    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
    rebuild();
    EXPECT_DOUBLE_EQ(stockQty(A), 15);
    EXPECT_DOUBLE_EQ(stockAmount(A), 150);
    // The opening row of February carries 5 + 10 = 15. If the rebuild summed it along with the
    // January history, the stock would come out higher than 15.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT total(fqty) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 2 AND ftypeid = 1")), 15);

    addBill({3, QDate(2024, 2, 3), {{A, 4, 40}}});
    ASSERT_EQ(PeriodClose::close(db(), {2024, 2}), QString());
    rebuild();
    // 15 less the 4 issued in February is 11, although two closes have now written balance rows.
    EXPECT_DOUBLE_EQ(stockQty(A), 11);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT total(fqty) FROM tblStockBal WHERE fyear = 2024 AND fperiod = 3 AND ftypeid = 1")), 11);
}

// What a carry-forward leaves: the new year's opening rows, older bills and closing rows gone.
TEST_F(StockRebuildTest, CarryForwardRowsCountAsTheOpening)
{
    // The opening row is the sole source of the 7 here, so it must count: 7 + 1 = 8 pieces and 70
    // + 10 = 80 in value. Compare the closed periods above, where the history is still present and
    // the same type of row must not count.
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) VALUES (?, 7, 70, 1, 2025, 1)"), {A});
    addBill({1, QDate(2025, 1, 8), {{A, 1, 10}}});
    rebuild();
    EXPECT_DOUBLE_EQ(stockQty(A), 8);
    EXPECT_DOUBLE_EQ(stockAmount(A), 80);
}
