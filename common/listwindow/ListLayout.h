#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <optional>

namespace ui { class FlexGrid; }

// The column widths and frozen columns an operator leaves on a list window, kept between
// openings: the widths in the account set under the window's width key, the count of frozen
// columns as text in section LockCols of the settings file under `lockKey`. `fixedColumns`
// leading columns are frozen ahead of the operator's count.
class ListLayout {
public:
    ListLayout(QString lockKey, int fixedColumns) : m_lockKey(std::move(lockKey)), m_fixedColumns(fixedColumns) {}

    // On first show: the saved widths (without any, widths fitted to the texts) and the saved
    // frozen columns; the saved widths read already where `storedWidths` holds their read's
    // answer (gridwidths::reading).
    void restore(const QString& widthKey, ui::FlexGrid& grid, const std::optional<db::Recordset>& storedWidths = {});
    // On close, once restored: keeps the widths and the frozen count for the next opening.
    void save(const QString& widthKey, const ui::FlexGrid& grid) const;
    // Asks for the count of frozen columns and freezes them; a count the grid cannot take
    // changes nothing.
    void askFrozen(ui::FlexGrid& grid, const QString& title);

    bool restored() const { return m_restored; }
    QString frozenText() const { return m_frozen; }

private:
    bool fits(int count, const ui::FlexGrid& grid) const;

    QString m_lockKey;
    int m_fixedColumns;
    QString m_frozen;
    bool m_restored = false;
};
