#pragma once

#include "common/ParameterRows.h"

#include <QString>

// Money owed by customers (应收) and to suppliers (应付), kept while the set keeps all its kinds:
// which bills raise it, which bills lower it and the rights its work takes.
namespace owed {

enum class Side { Receivable = 1, Payable = 2 };   // the parties' item class: 1 customers, 2 suppliers

constexpr int ReceiptKind = 10;   // 收款单, money a customer paid
constexpr int PaymentKind = 11;   // 付款单, money paid to a supplier
// tblSystemInfo row 信用额度控制: '1' refuses a sale past a customer's limit, else it warns.
constexpr int CreditControlRow = parameterrows::CreditControl;

enum class Work { Write, Check, Print, Query };

// The kind of the bills that lower what is owed on `side`: 收款单 or 付款单.
int paymentKind(Side side);
// The kind of the bills that raise it: 销售出库单 (4) or 采购入库单 (1).
int billKind(Side side);
// The side of a payment kind; throws std::out_of_range for another kind.
Side sideOfPaymentKind(int kind);
// 客户 or 供应商.
QString partnerName(Side side);
// 收款单 or 付款单.
QString paymentName(Side side);
// What a payment sets against no item is kept as: 预收款 or 预付款.
QString onAccountName(Side side);
// The column of icstockbill naming the party: fcustomerid or fsupplyid.
QString partnerColumn(Side side);
// The line column whose sum is what a bill raises: famountTax (销售金额) or famount.
QString amountColumn(Side side);
// The party's table: tblOrganization or tblSupply.
QString partnerTable(Side side);
// The right numbered for `work` on the side's payments: J01…J20 or K01…K20.
QString rightOf(Side side, Work work);
// The right to the side's reports: R30 (应收) or R31 (应付).
QString reportRight(Side side);
// Whether the right numbered `number` is one of money owed, offered only with all kinds.
bool isOwedRight(const QString& number);

} // namespace owed
