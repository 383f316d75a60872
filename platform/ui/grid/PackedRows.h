#pragma once

#include "platform/ui/grid/FlexRow.h"

#include <vector>

namespace ui {

// Rows for a list grid made away from the window's thread: each row's cells as UTF-8 joined by
// tabs, cut to the grid's columns and sized to fit as they are added, in the form the grid
// keeps them, so that an empty grid takes them whole, with no work a row on the window's thread.
class PackedRows {
public:
    explicit PackedRows(int columns) : m_columns(columns) {}

    int columns() const { return m_columns; }
    // Keeps at most columns() cells of `row`; `look` picks its style among those the grid is
    // given with the rows (FlexModel::appendRows).
    void append(QByteArray row, int look = 0);
    std::vector<FlexRow> take() { return std::move(m_rows); }

    // Keeps at most `columns` cells of a row.
    static void cut(QByteArray& row, int columns);

private:
    int m_columns;
    std::vector<FlexRow> m_rows;
};

} // namespace ui
