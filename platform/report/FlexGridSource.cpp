/*
 * Adapts a FlexGrid to the GridSource interface by passing calls on to the grid, with heights and
 * widths taken in twips. Nothing is cached, so the answers follow the grid as it stands at each
 * call. The one answer changed on the way is the background of the fixed rows, which can be turned
 * white.
 */
#include "platform/report/FlexGridSource.h"

#include "platform/ui/grid/FlexGrid.h"

namespace rk {

std::unique_ptr<GridSource> gridSource(const ui::FlexGrid& grid, bool whiteFixedCells)
{
    return std::make_unique<FlexGridSource>(grid, whiteFixedCells);
}

FlexGridSource::FlexGridSource(const ui::FlexGrid& grid, bool whiteFixedCells)
    : m_grid(grid), m_whiteFixed(whiteFixedCells)
{
}

int FlexGridSource::rows() const { return m_grid.rowCount(); }
int FlexGridSource::cols() const { return m_grid.columnCount(); }
int FlexGridSource::fixedRows() const { return m_grid.fixedRows(); }
bool FlexGridSource::rowHidden(int r) const { return m_grid.isRowHidden(r); }
bool FlexGridSource::colHidden(int c) const { return m_grid.isColumnHidden(c); }
int FlexGridSource::rowHeight(int r) const { return m_grid.rowHeightTwips(r); }
int FlexGridSource::colWidth(int c) const { return m_grid.columnWidthTwips(c); }
QString FlexGridSource::cellText(int r, int c) const { return m_grid.text(r, c); }
QString FlexGridSource::displayText(int r, int c) const { return m_grid.displayText(r, c); }
Qt::Alignment FlexGridSource::alignment(int r, int c) const { return m_grid.alignment(r, c); }
QRect FlexGridSource::span(int r, int c) const { return m_grid.headerSpan(r, c); }
QFont FlexGridSource::font() const { return m_grid.font(); }

QColor FlexGridSource::background(int r, int c) const
{
    // With two fixed rows, rows 0 and 1 come out white, while row 2 keeps the colour the grid
    // gives it.
    if (m_whiteFixed && r < m_grid.fixedRows())
        return Qt::white;
    return m_grid.cellBackground(r, c);
}

bool FlexGridSource::figureColumn(int c) const
{
    return m_grid.isNumberColumn(c);
}

} // namespace rk
