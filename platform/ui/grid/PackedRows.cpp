/*
 * Trims tab-joined rows to a column count and stores them without spare capacity.
 */
#include "platform/ui/grid/PackedRows.h"

#include <cstring>

namespace ui {

void PackedRows::append(QByteArray row, int look)
{
    cut(row, m_columns);
    row.squeeze();
    m_rows.push_back(FlexRow{std::move(row), nullptr, look});
}

void PackedRows::cut(QByteArray& row, int columns)
{
    const char* begin = row.constData();
    const char* end = begin + row.size();
    for (int seen = 0; begin < end; ++seen) {
        const void* tab = std::memchr(begin, '\t', size_t(end - begin));
        if (!tab)
            return;
        // For two columns, a row of a, b and c is cut at its second tab, leaving a and b; shorter
        // rows stay as they are.
        if (seen + 1 == columns) {
            row.truncate(static_cast<const char*>(tab) - row.constData());
            return;
        }
        begin = static_cast<const char*>(tab) + 1;
    }
}

} // namespace ui
