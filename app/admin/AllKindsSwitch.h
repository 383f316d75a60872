#pragma once

#include "common/ParameterRows.h"

#include <QString>

namespace db { class Connection; }

// 启用多仓库与全部单据, the tblSystemInfo row 47 whose value is the default warehouse. Turning it
// on gives a set made before the kinds it brings their rights, journals and print templates,
// and rebuilds the current stock and the stock per warehouse with every kind counted; turning it
// off is refused while bills of the kinds it brings are kept and not cancelled, since the
// stock would lose them, and while receipts or payments of money owed are kept.
namespace AllKindsSwitch {

constexpr int Row = parameterrows::DefaultWarehouse;

// Sets the row to `defaultStock` (0: off, the row removed) inside the caller's transaction.
// Throws db::DbError with the operator's message when turning off is refused.
void turn(db::Connection& connection, qint64 defaultStock);

// The refusal to turn off, naming the bills that keep it on; "" when there are none.
QString offRefusal(db::Connection& connection);

} // namespace AllKindsSwitch
