#pragma once

#include <QtGlobal>

class QString;
struct BillData;
struct BillLayout;

// The 信用额度 of a sale's customer, asked before a 销售出库单 is saved: a sale that takes what
// the customer owes past its limit is shown the figures and saved only when the operator goes
// on, or refused where the set's 信用额度控制 says so. Gives false when the save stops here
// (the operator has been told why).
namespace creditlimitcheck {

bool allowsSave(const BillLayout& layout, const BillData& bill, qint64 billId, const QString& title);

// What the bill as typed sells for: its lines' 销售金额 to the cent, negative on a red bill.
double saleAmount(const BillLayout& layout, const BillData& bill);
// The customer the bill names; 0 when none.
qint64 customerOf(const BillLayout& layout, const BillData& bill);

} // namespace creditlimitcheck
