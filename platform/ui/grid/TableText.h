#pragma once

#include <QString>

namespace ui {

// Read-only cell texts of a grid, hidden rows and columns included, and which of them are
// hidden: what spreadsheet export and the sheet writer read.
class TableText {
public:
    virtual ~TableText() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int row, int col) const = 0;
    virtual bool isColumnHidden(int col) const = 0;
    virtual bool isRowHidden(int row) const = 0;
    // The heading rows at the top, and whether a column holds numbers (its display format is a
    // number format): export writes the numbers of such a column below the headings as numbers.
    virtual int headingRowCount() const { return 0; }
    virtual bool isNumberColumn(int) const { return false; }
    // The display format of a column (DisplayFormat's dialect); "" shows texts as stored.
    virtual QString columnFormat(int) const { return QString(); }
};

} // namespace ui
