/*
 * Fills a list grid from a loaded journal: first the columns, then the lines as a row source the
 * grid shares with the journal data, and last the totals row. Each line carries only a style
 * number, so tints and borders are described once for all lines.
 */
#include "billframe/journal/JournalGrid.h"

#include "billframe/journal/JournalData.h"
#include "billframe/journal/JournalLayout.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"

#include <vector>

namespace {

const QColor FrameColor(162, 162, 162);
const QColor CheckedTint(255, 255, 240);
const QColor UncheckedTint(240, 255, 255);
const QColor TotalsTint(232, 232, 150);

void prepareColumns(ui::FlexGrid& grid, const JournalData& data)
{
    // Drops the rows of the previous list before the columns change.
    grid.setRowCount(grid.fixedRows());
    grid.setColumnCount(int(data.columns.size()));
    for (int col = 0; col < data.columns.size(); ++col) {
        const JournalColumn& column = data.columns.at(col);
        grid.setText(0, col, column.title);
        grid.setHeaderAlign(col, ui::Align::Center);
        grid.setColumnAlign(col, ui::alignFromCode(column.align));
        grid.setColumnFormat(col, column.format);
        grid.setColumnHidden(col, col < JournalLayout::KeyColumns);
    }
}

} // namespace

void JournalGrid::show(ui::FlexGrid& grid, const JournalData& data)
{
    prepareColumns(grid, data);
    grid.beginBulk();
    const ui::RowBorder lineBorder{FrameColor, true, false, true, true, false, false};
    ui::RowBorder firstLineBorder = lineBorder;
    firstLineBorder.top = true;
    // The looks of JournalData::Look, in the order of their flags.
    const std::vector<ui::RowStyle> styles{{UncheckedTint, lineBorder}, {UncheckedTint, firstLineBorder},
                                           {CheckedTint, lineBorder}, {CheckedTint, firstLineBorder}};
    std::vector<ui::FlexRow> unread = ui::FlexModel::unreadRows(data.rowCount());
    // The flags serve directly as index into the styles: the first line of a checked bill has 1 +
    // 2 = 3, the checked tint with a top border. A new flag or another order of styles would break
    // this.
    for (std::size_t r = 0; r < unread.size(); ++r)
        unread[r].style = data.looks[r];
    grid.model()->setRowSource(data.rows, styles, std::move(unread));
    // Appended after the row source is set, so it ends up below the lines; an empty journal has no
    // totals and gets no such row.
    if (!data.totals.isEmpty()) {
        const int r = grid.appendRow(data.totals);
        grid.setRowBorder(r, ui::RowBorder{FrameColor, false, true, false, true, false, false});
        grid.setRowBackground(r, TotalsTint);
    }
    grid.endBulk();
    if (grid.rowCount() > grid.fixedRows())
        grid.setCurrentRow(grid.rowCount() - 1);
}
