#include "modules/report/ReportGrid.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/grid/PackedRows.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// A report of one code column and one amount column, `rows` lines of 1.00 but the line at
// `wideAt` (-1: none) with 12,345,678.90, and a 合计 of `total` (empty: none) after them.
struct WidthCase {
    const char* name;
    int rows;
    int wideAt;
    const char* total;
};

// The width a figure shown in the amount column needs, and the width the column was given.
struct Widths {
    int needed;
    int given;
};

Widths fillAndShow(const WidthCase& c)
{
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    reportgrid::layout(grid, {{QStringLiteral("代码"), QString(), 900, ui::Align::Left},
                              {QStringLiteral("金额"), QString(), 600, ui::Align::Right, reportgrid::AmountFormat}},
                       reportgrid::Widths::Set);
    ui::PackedRows rows(grid.columnCount());
    for (int r = 0; r < c.rows; ++r)
        rows.append(QByteArray::number(r) + (r == c.wideAt ? "\t12345678.9" : "\t1"));
    reportgrid::appendRows(grid, std::move(rows));
    if (*c.total)
        reportgrid::appendTotalRow(grid, {reportgrid::TotalLabel, QString::fromLatin1(c.total)});
    reportgrid::showFilled(grid);
    const QString wide = grid.displayText(*c.total ? grid.rowCount() - 1 : grid.fixedRows() + c.wideAt, 1);
    return {QFontMetrics(grid.view()->font()).horizontalAdvance(wide), grid.view()->columnWidth(1)};
}

// A long list is judged by its first and last rows and rows spread between them, so that the
// window's thread does the same work however long it is; a short one by all its rows.
TEST(ReportGridWidthsTest, AFigureColumnWidensToTheWidestFigureOfTheRowsItJudgesBy)
{
    const WidthCase cases[] = {
        {"a short list, its widest figure in the middle", 1400, 717, ""},
        {"a long list, its widest figure in its first rows", 200000, 3, ""},
        {"a long list, its widest figure among its last rows", 200000, 199990, ""},
        {"a long list whose 合计 is its widest figure", 200000, -1, "12345678.9"},
    };
    for (const WidthCase& c : cases) {
        const Widths w = fillAndShow(c);
        EXPECT_GT(w.needed, 60) << c.name;
        EXPECT_GE(w.given, w.needed) << c.name;
    }
}

} // namespace
