#pragma once

#include <QColor>

class QPainter;
class QRect;

namespace ui {

// Lines a list-grid row draws over the light grid lines: journal rows draw sides and inner
// lines, a bill's first row also its top; totals rows draw top and inner lines.
struct RowBorder {
    QColor color;
    bool left = false;
    bool top = false;
    bool right = false;
    bool inner = false;             // vertical lines between cells
    bool bottom = false;
    bool innerHorizontal = false;

    // Draws the lines that fall on one cell of the row.
    void paint(QPainter& painter, const QRect& cell, bool firstCell, bool lastCell) const;
    bool any() const { return left || top || right || inner || bottom || innerHorizontal; }
    bool operator==(const RowBorder&) const = default;
};

} // namespace ui
