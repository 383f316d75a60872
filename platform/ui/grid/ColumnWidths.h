#pragma once

namespace ui {

// Column widths in twips, so a window's preset and operator widths can be saved and restored.
class ColumnWidths {
public:
    virtual ~ColumnWidths() = default;
    virtual int columnCount() const = 0;
    virtual int columnWidthTwips(int col) const = 0;
    virtual void setColumnWidthTwips(int col, int twips) = 0;
    // Widens columns whose texts, headings included, are cut, as far as the grid's width allows,
    // and keeps doing so as the rows and the grid's width change until the operator sets a
    // width; for windows without saved widths.
    virtual void fitColumnsToContents() = 0;
};

} // namespace ui
