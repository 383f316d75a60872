/*
 * Sets up two grids that share one column numbering, the lines above and their totals below, and
 * keeps the sums current. build() sizes both grids, applies each layout column to them, links them
 * and then fits the widths; updateTotals() reads the lines and writes row 1 of the totals grid.
 * Row 0 and column 0 are headers, so row and column counts are one larger than the data. Widths
 * set here go to both grids, since a sum has to stand under its column.
 */
#include "billframe/editor/BillGrids.h"

#include "billframe/editor/ColumnFormats.h"

#include "billframe/store/BillLayout.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/CellText.h"
#include "platform/ui/grid/GridLink.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadModel.h"

#include <QFontMetrics>

namespace BillGrids {

namespace {

const QColor kLockColor(244, 244, 217);

void applyColumn(ui::SpreadGrid& lines, ui::SpreadGrid& totals, const BillColumn& column,
                 const std::function<bool(int)>& mayBeNegative)
{
    const int c = column.col;
    lines.setText(0, c, column.caption);
    const double chars = ui::GridUnits::pixelsToChars(ui::GridUnits::twipsToPixels(column.widthTwips, ui::GridUnits::screenDpi()),
                                                      ui::GridUnits::zeroAdvance(lines.font()));
    lines.setColumnWidth(c, chars);
    totals.setColumnWidth(c, chars);
    lines.setColumnHidden(c, column.hidden);
    totals.setColumnHidden(c, column.hidden);
    // An unset format leaves the grid's default cell. The floor of 0 goes on numeric formats
    // alone, so a nonNegative column shown as text is left as it is.
    if (std::optional<ui::CellFormat> format = columnformats::lines(column)) {
        if (column.nonNegative && format->isNumeric() && !mayBeNegative(column.role))
            format->min = 0.0;
        lines.setColumnFormat(c, *format);
    }
    if (const std::optional<ui::CellFormat> format = columnformats::totals(column))
        totals.setColumnFormat(c, *format);
    lines.setColumnLocked(c, column.locked);
    if (!column.formula.isEmpty())
        lines.setColumnFormula(c, column.formula);
}

// The total of `col` is shown whole: a column narrower than it grows in both grids.
void widenFor(ui::SpreadGrid& lines, ui::SpreadGrid& totals, int col)
{
    // Measures the text as the model displays it, not the bare number, because the cell format
    // decides how long it is. The width is only raised here: a smaller total later does not narrow
    // the column again.
    const QString shown = totals.model()->indexAt(1, col).data().toString();
    const int pixels = QFontMetrics(totals.font()).horizontalAdvance(shown) + 2 * ui::celltext::kTextMargin + 2;
    const double chars = ui::GridUnits::pixelsToChars(pixels, ui::GridUnits::zeroAdvance(lines.font()));
    if (chars <= lines.columnWidth(col))
        return;
    lines.setColumnWidth(col, chars);
    totals.setColumnWidth(col, chars);
}

} // namespace

ui::GridLink* build(ui::SpreadGrid& lines, ui::SpreadGrid& totals, const BillLayout& layout, int rows,
                    const std::function<bool(int role)>& mayBeNegative, QObject* owner)
{
    const int columns = layout.gridColumnCount();
    for (ui::SpreadGrid* grid : {&lines, &totals}) {
        grid->setColumnCount(columns + 1);
        // With 20 layout columns and a grid count of 25, columns 21 to 25 are hidden in both
        // grids.
        for (int c = layout.layoutColumns + 1; c <= columns; ++c)
            grid->setColumnHidden(c, true);
    }
    lines.setRowCount(rows + 1);
    totals.setRowCount(2);
    totals.setHeaderVisible(false);
    lines.setLockColor(kLockColor);
    QSet<int> chosenWidths;
    for (const BillColumn& column : layout.columns) {
        applyColumn(lines, totals, column, mayBeNegative);
        if (column.widthChosen)
            chosenWidths << column.col;
    }
    auto* link = new ui::GridLink(&lines, &totals, owner);
    lines.fitColumnsToContents(chosenWidths);
    // A blank row header: the totals row carries no row number.
    totals.setText(1, 0, QStringLiteral(" "));
    return link;
}

void updateTotals(ui::SpreadGrid& lines, ui::SpreadGrid& totals, const BillLayout& layout)
{
    const int last = lines.lastDataRow();
    for (const BillColumn& column : layout.columns) {
        if (!column.isSum)
            continue;
        // The sum of the figures shown above it, as the print and the journal add the lines.
        const int places = column.type == BillColumn::Integer ? 0 : column.decimals;
        double total = 0;
        // Each line is rounded before it is added. At 2 places, two lines of 1.004 give 2.00,
        // where rounding their raw sum would show 2.01 under two figures of 1.00. Without data
        // rows the total written is 0.
        for (int row = 1; row <= last; ++row)
            total += db::roundHalfAway(lines.number(row, column.col), places);
        totals.setNumber(1, column.col, total);
        widenFor(lines, totals, column.col);
    }
}

} // namespace BillGrids
