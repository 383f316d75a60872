/*
 * Checks how stock rows become grid cells, with no database: hand-made rows go through
 * TimeStockGrid::show into a bare FlexGrid, and the tests read back texts, formats, widths and
 * hidden columns. Columns are addressed by number, and the two layouts number them differently, so
 * a column added to a layout shifts the figures expected here.
 */
#include "modules/currentstock/TimeStockGrid.h"
#include "platform/ui/grid/FlexGrid.h"

#include <gtest/gtest.h>

namespace {

using Layout = TimeStockGrid::Layout;

TimeStockRow item(const char* code, double qty, double amount, QVariant min = {}, QVariant max = {})
{
    TimeStockRow r;
    r.itemNumber = QString::fromUtf8(code);
    // The tab is there on purpose: the grid text must come back with a space in its place.
    r.itemName = QStringLiteral("名称\t带制表符");
    r.unit = QStringLiteral("个");
    r.qty = qty;
    r.amount = amount;
    r.minQty = min;
    r.maxQty = max;
    // The id is derived from the quantity so that it can be recognised in its column: a quantity
    // of 3 gives 43.
    r.itemId = 40 + qty;
    return r;
}

TEST(TimeStockGridTest, PatternsFollowTheSessionDecimals)
{
    EXPECT_EQ(TimeStockGrid::quantityPattern(0), QStringLiteral("#,###"));
    EXPECT_EQ(TimeStockGrid::quantityPattern(2), QStringLiteral("#,###0.##"));
    EXPECT_EQ(TimeStockGrid::quantityPattern(3), QStringLiteral("#,###0.###"));
    // With no decimals the two patterns differ: a quantity shows none, a price still allows two.
    EXPECT_EQ(TimeStockGrid::pricePattern(0), QStringLiteral("#,###.##"));
    EXPECT_EQ(TimeStockGrid::pricePattern(4), QStringLiteral("#,###0.####"));
}

TEST(TimeStockGridTest, RowsHoldPlainNumbersZeroBlankAndATotalsRow)
{
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    const TimeStockGrid::Options options{QStringLiteral("物料"), 2, 2, true};
    // Four rows result: heading, two items, totals. A01 is priced 10 / 3 = 3.33 at two decimals,
    // and its minimum of 0 is blank like A02's missing one.
    TimeStockGrid::show(grid, Layout::PerItem, {item("A01", 3, 10, 0, 5000), item("A02", 2, 0, QVariant(), 7)}, options);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("物料代码"));
    EXPECT_EQ(grid.text(0, 2), QStringLiteral("物料名称"));
    const QStringList first = {"", "A01", "名称 带制表符", "", "3", "个", "3.33", "10", "", "5000", "43"};
    for (int c = 0; c < first.size(); ++c)
        EXPECT_EQ(grid.text(1, c), first.at(c)) << c;
    // The cell holds the plain 5000; the grouping comma appears only in the displayed text.
    EXPECT_EQ(grid.displayText(1, 9), QStringLiteral("5,000"));
    EXPECT_EQ(grid.text(2, 6), QString()) << "a zero price is blank";
    EXPECT_EQ(grid.text(2, 7), QString());
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("合计"));
    EXPECT_EQ(grid.text(3, 4), QStringLiteral("5"));
    EXPECT_EQ(grid.text(3, 7), QStringLiteral("10"));
    // Price, minimum, maximum and item id have no meaningful sum, so the totals row leaves them
    // blank.
    for (int c : {6, 8, 9, 10})
        EXPECT_EQ(grid.text(3, c), QString()) << c;
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(10));
    EXPECT_EQ(TimeStockGrid::itemIdColumn(Layout::PerItem), 10);

    const TimeStockGrid::Options whole{QStringLiteral("货品"), 0, 0, true};
    TimeStockGrid::show(grid, Layout::PerItem, {item("A01", 3, 10)}, whole);
    // Rounding follows the session's decimals, not the column format: 10 / 3 is stored as 3
    // although the format would show two decimals.
    EXPECT_EQ(grid.text(1, 6), QStringLiteral("3"));
    EXPECT_EQ(grid.columnFormat(6), QStringLiteral("#,###.##"));
    EXPECT_EQ(grid.columnFormat(4), QStringLiteral("#,###"));

    TimeStockGrid::show(grid, Layout::PerItem, {}, whole);
    EXPECT_EQ(grid.rowCount(), 1) << "no data rows, no totals row";
}

TEST(TimeStockGridTest, ARefillKeepsTheOperatorsWidthsAndTheWarehouseLayoutHasItsOwn)
{
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    const TimeStockGrid::Options options;
    TimeStockGrid::show(grid, Layout::PerItem, {item("A01", 3, 10)}, options);
    grid.setColumnWidthTwips(2, 4000);
    TimeStockGrid::show(grid, Layout::PerItem, {item("A01", 3, 10)}, options);
    EXPECT_EQ(grid.columnWidthTwips(2), 4000);

    TimeStockRow stocked = item("A01", 3, 10);
    stocked.stockName = QStringLiteral("原料仓");
    TimeStockGrid::show(grid, Layout::PerWarehouse, {stocked}, TimeStockGrid::Options{QStringLiteral("货品"), 2, 2, false});
    ASSERT_EQ(grid.columnCount(), 13);
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("原料仓"));
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("A01"));
    // Two decimals are asked for here as well, yet 10 / 3 keeps its further digits; only the first
    // six characters are compared, so the length of the tail does not matter.
    EXPECT_EQ(grid.text(1, 8).left(6), QStringLiteral("3.3333")) << "per-warehouse prices are not rounded";
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("合计"));
    EXPECT_EQ(grid.text(2, 6), QStringLiteral("3"));
    EXPECT_EQ(grid.text(2, 9), QStringLiteral("10"));
    EXPECT_TRUE(grid.isColumnHidden(5));
    EXPECT_EQ(grid.text(1, TimeStockGrid::itemIdColumn(Layout::PerWarehouse)), QStringLiteral("43"));
}

} // namespace
