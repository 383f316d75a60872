/*
 * Keeps three figures of a line in step: difference = count - book. edited() does the arithmetic
 * for one row, starting from the column that was changed; booked(), shown() and rebooked() write
 * book quantities and then go through it. A column number of 0 means that the layout lacks the
 * column, and without both extra columns these methods do nothing.
 */
#include "billframe/editor/CountLines.h"

#include "billframe/store/BillLayout.h"
#include "platform/ui/grid/SpreadGrid.h"

CountLines::CountLines(ui::SpreadGrid& grid, const BillLayout& layout, bool on)
    : m_grid(grid),
      m_goodsCol(layout.roles.itemCode),
      m_qtyCol(layout.roles.qty),
      m_bookCol(layout.columnOf(QStringLiteral("fBookQty"))),
      m_countCol(layout.columnOf(QStringLiteral("fCountQty"))),
      m_on(on)
{
    if (on)
        return;
    for (int col : {m_bookCol, m_countCol})
        if (col != 0)
            m_grid.setColumnHidden(col, true);
}

void CountLines::booked(int row, double quantity)
{
    if (!active())
        return;
    m_grid.setNumber(row, m_bookCol, quantity);
    // Passing the quantity column makes the count the dependent figure, so a difference already
    // typed survives.
    edited(row, m_qtyCol);
}

void CountLines::edited(int row, int col)
{
    if (!active() || m_grid.id(row, m_goodsCol).isEmpty())
        return;
    const double book = m_grid.number(row, m_bookCol);
    // With a book of 10, a typed count of 8 gives -2, and a typed difference of -2 gives 8. A
    // count that has been blanked leaves the difference alone.
    if (col == m_countCol && !m_grid.text(row, m_countCol).trimmed().isEmpty())
        m_grid.setNumber(row, m_qtyCol, m_grid.number(row, m_countCol) - book);
    else if (col == m_qtyCol)
        m_grid.setNumber(row, m_countCol, book + m_grid.number(row, m_qtyCol));
}

QList<qint64> CountLines::goodsIds() const
{
    QList<qint64> ids;
    for (int row = 1; row < m_grid.rowCount(); ++row)
        if (const qint64 id = m_grid.id(row, m_goodsCol).toLongLong(); id != 0 && !ids.contains(id))
            ids << id;
    return ids;
}

void CountLines::shown(const QHash<qint64, double>& book)
{
    if (!active())
        return;
    for (int row = 1; row < m_grid.rowCount(); ++row)
        if (const qint64 id = m_grid.id(row, m_goodsCol).toLongLong(); id != 0)
            booked(row, book.value(id));
}

void CountLines::rebooked(const QHash<qint64, double>& book)
{
    if (!active())
        return;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        const qint64 id = m_grid.id(row, m_goodsCol).toLongLong();
        if (id == 0)
            continue;
        // Moving the book from 10 to 12, a line counted as 8 goes from -2 to -4. Otherwise the
        // count is worked out from the new book.
        const bool counted = !m_grid.text(row, m_qtyCol).trimmed().isEmpty() && !m_grid.text(row, m_countCol).trimmed().isEmpty();
        m_grid.setNumber(row, m_bookCol, book.value(id));
        edited(row, counted ? m_countCol : m_qtyCol);
    }
}
