#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <memory>

namespace ui { class FlexGrid; }

namespace rk {

// Read-only view of a list grid, sizes in twips: what the grid printer and the report feed read.
class GridSource {
public:
    virtual ~GridSource() = default;
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const = 0;
    virtual bool rowHidden(int r) const = 0;
    virtual bool colHidden(int c) const = 0;
    virtual int rowHeight(int r) const = 0;
    virtual int colWidth(int c) const = 0;
    virtual QString cellText(int r, int c) const = 0;      // stored text
    virtual QString displayText(int r, int c) const = 0;   // as shown, column format applied
    virtual Qt::Alignment alignment(int r, int c) const = 0;
    virtual QColor background(int r, int c) const = 0;     // invalid: none
    virtual bool figureColumn(int c) const = 0;            // a column of figures, printed whole or as "###"
    virtual QRect span(int r, int c) const { return QRect(c, r, 1, 1); }   // (col, row, cols, rows)
    virtual QFont font() const = 0;
};

// The grid as it is now; with whiteFixedCells the header prints white whatever the grid shows.
std::unique_ptr<GridSource> gridSource(const ui::FlexGrid& grid, bool whiteFixedCells = false);

} // namespace rk
