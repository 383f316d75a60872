/*
 * Checks a row store that takes each row in several parts, each part with its own rule for
 * repeated text, and gives the row back as the parts joined by tabs. Whatever is shared inside,
 * row() and rows() must return exactly what append() was given. The last test hands such a store
 * to a grid as its row source and adds an ordinary row under it.
 */
#include "platform/ui/grid/CompactRows.h"

#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

using ui::CompactRows;
using Repeats = CompactRows::Repeats;

CompactRows billLines()
{
    return CompactRows({Repeats::AsRowBefore, Repeats::Anywhere, Repeats::Never});
}

TEST(CompactRowsTest, eachRowReadsBackWholeWhateverRepeats)
{
    struct Line {
        const char* bill;
        const char* goods;
        const char* own;
    };
    // A bill part that comes back after another must not be taken for the one just before it;
    // an item seen three rows earlier, an empty part and Chinese text read back whole.
    const Line lines[] = {
        {"7\t2023-01-02\tRK1", "01\t螺丝", "个\t2\t\t"},
        {"7\t2023-01-02\tRK1", "02\t螺母", "个\t3\t\t"},
        {"8\t2023-01-02\tCK1", "02\t螺母", "\t\t\t-1"},
        {"7\t2023-01-02\tRK1", "01\t螺丝", ""},
        {"", "", ""},
        {"9\t2023-01-03\tRK2", "01\t螺丝", "备注\t1"},
    };
    CompactRows rows = billLines();
    for (const Line& line : lines)
        rows.append({QByteArrayView(line.bill), QByteArrayView(line.goods), QByteArrayView(line.own)});
    ASSERT_EQ(rows.count(), int(std::size(lines)));
    for (int r = 0; r < rows.count(); ++r) {
        const QByteArray expected = QByteArray(lines[r].bill) + '\t' + QByteArray(lines[r].goods) + '\t' + QByteArray(lines[r].own);
        EXPECT_EQ(rows.row(r), expected) << "row " << r;
    }
    // Row 4 has three empty parts, which leaves just the two joining tabs.
    EXPECT_EQ(rows.rows(4, 10), (QStringList{QStringLiteral("\t\t"), QStringLiteral("9\t2023-01-03\tRK2\t01\t螺丝\t备注\t1")}))
        << "a page past the end stops at the last row";
}

TEST(CompactRowsTest, textsLargerThanAndSpreadOverManyBlocksStayWhole)
{
    CompactRows rows = billLines();
    const QByteArray huge(5 << 20, 'x');   // more than a block holds
    constexpr int kLines = 300000;         // their own parts fill several blocks
    // The explicit QByteArray makes the lambda return finished bytes; where Qt builds strings
    // lazily, operator+ would return an expression that refers to a temporary already gone.
    const auto line = [](int i) { return QByteArray(QByteArray::number(i) + "\tline"); };
    rows.append({QByteArrayView("1"), QByteArrayView("g"), QByteArrayView(huge)});
    // i / 10 stays the same for ten rows running and i % 7 comes back every seven, so both kinds
    // of repeat go on while blocks fill.
    for (int i = 0; i < kLines; ++i)
        rows.append({QByteArray::number(i / 10), QByteArray::number(i % 7), line(i)});
    rows.append({QByteArrayView("1"), QByteArrayView("g"), QByteArrayView(huge)});
    EXPECT_EQ(rows.row(0), QByteArray("1\tg\t" + huge));
    EXPECT_EQ(rows.row(kLines + 1), QByteArray("1\tg\t" + huge));
    for (int i : {0, 9, 10, 123456, kLines - 1})
        EXPECT_EQ(rows.row(i + 1), QByteArray(QByteArray::number(i / 10) + '\t' + QByteArray::number(i % 7) + '\t' + line(i)))
            << "line " << i;
}

TEST(CompactRowsTest, aGridListsThemInItsStyleAndKeepsARowAddedBelow)
{
    ui::FlexGrid grid;
    // Attached before columns and rows arrive, so that it watches those changes too; in Fatal mode
    // a broken model rule ends the run.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(4);
    auto rows = std::make_shared<CompactRows>(billLines());
    // The third part holds a tab of its own, so three parts fill the grid's four columns.
    for (int i = 0; i < 450; ++i)
        rows->append({QByteArray("b" + QByteArray::number(i / 3)), QByteArrayView("g"), QByteArray(QByteArray::number(i) + "\textra")});
    const ui::RowStyle look{QColor(255, 255, 218), ui::RowBorder{}};
    grid.model()->setRowSource(rows, look);
    EXPECT_EQ(grid.appendRow(QStringLiteral("\t合计")), 451);
    // The store's rows begin at grid row 1: row 449 is i = 448, and 448 / 3 gives b149.
    EXPECT_EQ(grid.text(449, 0), QStringLiteral("b149"));
    EXPECT_EQ(grid.text(449, 2), QStringLiteral("448"));
    EXPECT_EQ(grid.text(449, 3), QStringLiteral("extra"));
    EXPECT_EQ(grid.text(451, 1), QStringLiteral("合计"));
    EXPECT_EQ(grid.rowBackground(1), look.background);
    EXPECT_EQ(grid.rowBackground(450), look.background);
    EXPECT_FALSE(grid.rowBackground(451).isValid()) << "the row added below keeps its own look";
}

} // namespace
