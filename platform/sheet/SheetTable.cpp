/*
 * Rows of text and rows of cell kinds are separate lists that each grow only as far as they are
 * set, so their lengths may differ. Reads past either end give "" or Text.
 */
#include "platform/sheet/SheetTable.h"

namespace sheet {

int SheetTable::columnCount() const
{
    qsizetype widest = 0;
    for (const QStringList& row : m_rows)
        widest = std::max(widest, row.size());
    return int(widest);
}

QString SheetTable::cell(int row, int col) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(col);
}

void SheetTable::setCell(int row, int col, const QString& text)
{
    // Rows skipped over become empty lists. Row and column must not be negative, as only the
    // reading methods check for that.
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList& cells = m_rows[row];
    if (cells.size() <= col)
        cells.resize(col + 1);
    cells[col] = text;
}

void SheetTable::setCellKind(int row, int col, CellKind kind)
{
    if (m_kinds.size() <= row)
        m_kinds.resize(row + 1);
    QByteArray& kinds = m_kinds[row];
    // Cells skipped over are filled with Text, so they read like unmarked ones.
    if (kinds.size() <= col)
        kinds.resize(col + 1, char(CellKind::Text));
    kinds[col] = char(kind);
}

SheetTable::CellKind SheetTable::cellKind(int row, int col) const
{
    if (row < 0 || row >= m_kinds.size() || col < 0 || col >= m_kinds.at(row).size())
        return CellKind::Text;
    return CellKind(m_kinds.at(row).at(col));
}

} // namespace sheet
