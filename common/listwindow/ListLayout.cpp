/*
 * Puts an operator's widths and frozen columns back on a grid and stores them again at close. The
 * frozen count travels as text in m_frozen from the settings file through restore() and
 * askFrozen() to save(), and it never includes the fixed leading columns.
 */
#include "common/listwindow/ListLayout.h"

#include "common/listwindow/FrozenColumns.h"
#include "common/listwindow/GridWidths.h"
#include "common/mdlMain.h"
#include "platform/ui/grid/FlexGrid.h"

namespace {

const QString LockSection = QStringLiteral("LockCols");

} // namespace

void ListLayout::restore(const QString& widthKey, ui::FlexGrid& grid, const std::optional<db::Recordset>& storedWidths)
{
    m_restored = true;
    const bool restored = storedWidths ? gridwidths::getWidth(widthKey, grid, 1, *storedWidths)
                                       : gridwidths::getWidth(widthKey, grid, 1);
    if (!restored)
        grid.fitColumnsToContents();
    m_frozen = mdlMain::GetIniS(LockSection, m_lockKey, QStringLiteral("0"));
    const std::optional<int> n = frozencolumns::count(m_frozen);
    // A stored count the grid cannot take is not applied, yet m_frozen keeps it and save() writes
    // it back.
    if (n && *n > 0 && fits(*n, grid))
        grid.setFrozenColumns(*n + m_fixedColumns);
}

void ListLayout::save(const QString& widthKey, const ui::FlexGrid& grid) const
{
    // Saving before a restore would replace the stored count with an empty text.
    if (!m_restored)
        return;
    gridwidths::saveWidth(widthKey, grid, 1);
    mdlMain::SetIniS(LockSection, m_lockKey, m_frozen);
}

void ListLayout::askFrozen(ui::FlexGrid& grid, const QString& title)
{
    const std::optional<int> n = frozencolumns::ask(m_frozen, title);
    // Zero is accepted and leaves just the fixed columns frozen.
    if (!n || *n < 0 || !fits(*n, grid))
        return;
    grid.setFrozenColumns(*n + m_fixedColumns);
    m_frozen = QString::number(*n);
}

bool ListLayout::fits(int count, const ui::FlexGrid& grid) const
{
    // At least one column stays unfrozen: with 1 fixed column of 5, a count of 3 fits and 4 does
    // not.
    return count + m_fixedColumns < grid.columnCount();
}
