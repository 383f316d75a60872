/*
 * Lets printing code read a live grid through GridSource, using the grid's own row and column
 * numbers, hidden ones included.
 */
#pragma once

#include "platform/report/GridSource.h"

namespace rk {

class FlexGridSource : public GridSource {
public:
    FlexGridSource(const ui::FlexGrid& grid, bool whiteFixedCells);
    int rows() const override;
    int cols() const override;
    int fixedRows() const override;
    bool rowHidden(int r) const override;
    bool colHidden(int c) const override;
    int rowHeight(int r) const override;
    int colWidth(int c) const override;
    QString cellText(int r, int c) const override;
    QString displayText(int r, int c) const override;
    Qt::Alignment alignment(int r, int c) const override;
    QColor background(int r, int c) const override;
    bool figureColumn(int c) const override;
    QRect span(int r, int c) const override;
    QFont font() const override;

private:
    // Held by reference, so the grid must outlive this object.
    const ui::FlexGrid& m_grid;
    // When set, background() answers white for fixed rows without asking the grid.
    bool m_whiteFixed;
};

} // namespace rk
