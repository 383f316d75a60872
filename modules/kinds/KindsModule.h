#pragma once

#include <QList>

struct BillModuleState;
struct BillProfile;

// The bill kinds a set issues only with all its kinds kept, each a module made from its
// profile alone: receipts (完工入库单 2, 其它入库单 7), issues (销售出库单 4 to a customer,
// 其它出库单 8) and the transfer between two warehouses (仓库调拨单 9).
namespace kindsmodule {

// The kinds, in kind order.
const QList<int>& kinds();
bool issues(int kind);
// The profile and the one state of each kind; both throw std::out_of_range for another kind.
const BillProfile& profile(int kind);
BillModuleState& state(int kind);

} // namespace kindsmodule
