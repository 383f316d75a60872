#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <functional>

namespace ui { class FlexGrid; }

// The lists of reports and keys: one data row per stored row, its noid in hidden column 0.
namespace listrows {

// The current row when it is a data row, else -1.
int currentDataRow(const ui::FlexGrid& list);
// Empties the list to its header and adds one row per entry of `rows`, each cell by column.
void fill(ui::FlexGrid& list, const QList<QStringList>& rows);
// Fills the list with the rows `read` returns from the module's connection. When the account
// set cannot be read the list stays as it was, `failure` is shown and the result is false.
bool reload(ui::FlexGrid& list, const std::function<QList<QStringList>(db::Connection&)>& read, const QString& failure);
// Asks "确定要删除吗?", stores the current row's noid in `currentId` and deletes it with
// `remove`; on success says "删除成功!" and takes the row out of the list without reading
// the table again. True when it was deleted.
bool deleteCurrent(ui::FlexGrid& list, qint64& currentId, const std::function<void(db::Connection&, qint64)>& remove,
                   const QString& failure);

} // namespace listrows
