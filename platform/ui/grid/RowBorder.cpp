/*
 * Draws one cell's share of a row's border lines, then restores the caller's painter state.
 */
#include "platform/ui/grid/RowBorder.h"

#include <QPainter>

namespace ui {

void RowBorder::paint(QPainter& painter, const QRect& cell, bool firstCell, bool lastCell) const
{
    if (!any())
        return;
    painter.save();
    painter.setPen(QPen(color.isValid() ? color : QColor(Qt::black), 1));
    if (top)
        painter.drawLine(cell.topLeft(), cell.topRight());
    if (bottom || innerHorizontal)
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    // A vertical edge belongs to the row's side at its first or last cell, and counts as an inner
    // line elsewhere.
    if ((firstCell && left) || (!firstCell && inner))
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
    if ((lastCell && right) || (!lastCell && inner))
        painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.restore();
}

} // namespace ui
