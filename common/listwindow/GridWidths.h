#pragma once

#include "platform/db/Connection.h"

#include <QString>
namespace ui { class ColumnWidths; }

// Saved column widths of list grids in t_GS_tableInfo, one row per column and kind of width:
// type 1 the widths the operator left at the last close, type 0 the preset widths recorded
// the first time widths were asked for.
namespace gridwidths {

// Replaces the stored widths of `key` and `type` by the grid's current ones, in one transaction
// that takes no writer turn of the set: they are the operator's own.
void store(db::Connection& connection, const QString& key, const ui::ColumnWidths& grid, int type);
// Applies the stored widths; without any, records the grid's widths as presets (type 0) where
// none are recorded yet, and returns false.
bool apply(db::Connection& connection, const QString& key, ui::ColumnWidths& grid, int type);
// The read of the stored widths and presets, to send among others (queryAll); the widths of
// `type` its answer `stored` holds, applied (false where it holds none), on the set `setName`;
// whether it holds the presets.
db::Connection::Statement reading(const QString& key, int type);
bool applyStored(const QString& setName, const QString& key, ui::ColumnWidths& grid, int type, const db::Recordset& stored);
bool holdsPresets(const db::Recordset& stored);

// The same on the session's account set; an error shows a plain message and returns false.
// Widths as this program last read or wrote them are not written again.
bool saveWidth(const QString& key, const ui::ColumnWidths& grid, int type);
bool getWidth(const QString& key, ui::ColumnWidths& grid, int type);
// The same with the widths read already (`stored`, the answer of reading()).
bool getWidth(const QString& key, ui::ColumnWidths& grid, int type, const db::Recordset& stored);

} // namespace gridwidths
