#include "platform/ui/grid/PackedRows.h"

#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

namespace {

using ui::FlexGrid;
using ui::PackedRows;

TEST(PackedRowsTest, rowsAreCutToTheirColumns)
{
    struct Case {
        const char* row;
        int columns;
        const char* kept;
    };
    const Case cases[] = {
        {"a\tb\tc", 2, "a\tb"},
        {"a\tb\tc", 3, "a\tb\tc"},
        {"a\tb", 5, "a\tb"},
        {"\t\t", 1, ""},
        {"a\t\t\t", 2, "a\t"},
        {"", 3, ""},
        {"一\t二\t三", 1, "一"},
        {"a\tb", 0, "a\tb"},   // a grid without columns cuts nothing
    };
    for (const Case& c : cases) {
        QByteArray row(c.row);
        PackedRows::cut(row, c.columns);
        EXPECT_EQ(row, QByteArray(c.kept)) << c.row << " to " << c.columns;
    }
}

ui::RowBorder greyBorder()
{
    ui::RowBorder border;
    border.color = QColor(162, 162, 162);
    border.left = border.inner = true;
    return border;
}

// Three columns; rows made on another thread, as a report's reading thread makes them, each in
// the look given beside it (none: the first).
PackedRows madeElsewhere(const QList<QByteArray>& rows, const QList<int>& looks = {})
{
    PackedRows packed(3);
    std::thread maker([&] {
        for (qsizetype i = 0; i < rows.size(); ++i)
            packed.append(rows.at(i), looks.value(i));
    });
    maker.join();
    return packed;
}

TEST(PackedRowsTest, anEmptyGridTakesTheRowsWithTheirLookAndALaterRowKeepsItsOwn)
{
    FlexGrid grid;
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(3);
    const QColor yellow(255, 255, 218);
    const int first = grid.model()->appendRows(madeElsewhere({"1\t甲\t10.5\textra", "2\t乙", "3\t\t-0.5"}), yellow, greyBorder());
    EXPECT_EQ(first, 1);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("10.5"));
    EXPECT_EQ(grid.text(1, 3), QString()) << "the fourth cell was cut";
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("乙"));
    EXPECT_EQ(grid.text(2, 2), QString());
    EXPECT_EQ(grid.text(3, 2), QStringLiteral("-0.5"));
    const int total = grid.appendRow(QStringLiteral("\t合计\t10"));
    grid.setRowBackground(total, Qt::red);
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(grid.model()->rowBackground(row), yellow) << row;
        EXPECT_EQ(grid.model()->rowBorder(row), greyBorder()) << row;
    }
    EXPECT_EQ(grid.model()->rowBackground(total), QColor(Qt::red));
    EXPECT_EQ(grid.model()->rowBorder(total), ui::RowBorder{});
    // A cell written later is stored in the row as the grid keeps it.
    grid.setText(2, 2, QStringLiteral("7"));
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("7"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("乙"));
}

TEST(PackedRowsTest, rowsAfterOthersAreAddedBehindThemAndAnnounced)
{
    FlexGrid grid;
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setColumnCount(2);
    grid.appendRow(QStringLiteral("a\tA"));
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    // Made for three columns, the grid has two: the grid cuts them.
    EXPECT_EQ(grid.model()->appendRows(madeElsewhere({"b\tB\tx", "c\tC\ty"}), Qt::white, {}), 2);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("A"));
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("c"));
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("C"));
    EXPECT_EQ(grid.text(3, 2), QString());
    EXPECT_FALSE(grid.model()->rowBackground(1).isValid());
    EXPECT_EQ(grid.model()->rowBackground(3), QColor(Qt::white));

    // No rows: nothing announced, the grid as it was.
    EXPECT_EQ(grid.model()->appendRows(PackedRows(2), Qt::white, {}), 4);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(grid.rowCount(), 4);

    // Within a bulk fill, one reset at its end.
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    grid.beginBulk();
    grid.setRowCount(1);
    grid.model()->appendRows(madeElsewhere({"d\tD"}), Qt::white, {});
    grid.endBulk();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 1);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("D"));
}

// A report's rows come in several looks at once, a data row, a 合计 row, either hidden; a look
// without a style leaves its row plain. Hidden rows are hidden in the view as well, whether they
// came within a bulk fill or after it.
TEST(PackedRowsTest, eachRowTakesTheStyleItsLookNamesAndAHiddenLookHidesItsRow)
{
    const QColor yellow(255, 255, 218);
    const QColor gold(251, 233, 138);
    const std::vector<ui::RowStyle> styles{{yellow, greyBorder()}, {gold, greyBorder()}, {yellow, greyBorder(), true}};
    struct Expected {
        QColor background;
        bool bordered;
        bool hidden;
    };
    const Expected expected[] = {{yellow, true, false}, {gold, true, false}, {yellow, true, true}, {QColor(), false, false},
                                 {QColor(), false, false}};
    for (const bool bulk : {true, false}) {
        FlexGrid grid;
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid.setColumnCount(2);
        if (bulk)
            grid.beginBulk();
        const int first = grid.model()->appendRows(madeElsewhere({"a", "合计", "b", "c", "d"}, {0, 1, 2, 7, -1}), styles);
        if (bulk)
            grid.endBulk();
        ASSERT_EQ(first, 1) << bulk;
        ASSERT_EQ(grid.rowCount(), 6) << bulk;
        for (int i = 0; i < 5; ++i) {
            const int row = first + i;
            EXPECT_EQ(grid.model()->rowBackground(row), expected[i].background) << bulk << " row " << i;
            EXPECT_EQ(grid.model()->rowBorder(row), expected[i].bordered ? greyBorder() : ui::RowBorder{}) << bulk << " row " << i;
            EXPECT_EQ(grid.isRowHidden(row), expected[i].hidden) << bulk << " row " << i;
            EXPECT_EQ(grid.view()->isRowHidden(i), expected[i].hidden) << bulk << " row " << i;
        }
        EXPECT_EQ(grid.text(2, 0), QStringLiteral("合计"));
    }
}

} // namespace
