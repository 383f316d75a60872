#pragma once

#include "billframe/journal/SqlWhere.h"
#include "modules/currentstock/TimeStockRow.h"

#include <QList>
#include <QStringList>

namespace db { class Connection; }

// The current stock (tblTimeStock) with the goods master, summed per item or per warehouse and
// item; items whose summed quantity is 0 are left out. A condition tests the stock rows before
// they are summed and names only conditionColumns(); its values are bound.
namespace TimeStockQuery {

// fAmount1, fitemid, fqty1, fItemName, fItemNumber, fUnit, fMinQty, fMaxQty, fmodel, fnbnumber.
QStringList conditionColumns();

// One row per goods item, in code order (stock without a goods record first).
QList<TimeStockRow> perItem(db::Connection& connection, const SqlWhere& condition = {});
// One row per warehouse and item, in code and then warehouse order. While the set keeps all its
// kinds the quantities are those kept per warehouse, and the amounts those quantities at the
// item's unit cost.
QList<TimeStockRow> perWarehouse(db::Connection& connection, const SqlWhere& condition = {});

// The items of a goods category and of every category below it; all items when the id names
// no category.
SqlWhere categoryCondition(db::Connection& connection, qint64 categoryId);
// The find boxes: each filled one must be found anywhere in its field, taken literally.
SqlWhere findCondition(const QString& code, const QString& name, const QString& model);

} // namespace TimeStockQuery
