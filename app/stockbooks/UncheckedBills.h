#pragma once

#include "common/stockbooks/PeriodClose.h"

#include <QList>
#include <QStringList>

// The bills 本月未审核的单据 lists, as the operator may check them: each kind's bills need the
// kind's checking right (A02 for 采购入库单, …); a kind no module issues, an administrator's.
namespace UncheckedBills {

struct Checkable {
    QList<qint64> bills;      // those the operator may check, in the list's order
    QStringList leftKinds;    // the kinds left for want of the right: "销售出库单（E02）"
};

Checkable checkable(const QList<PeriodClose::OpenBill>& bills, const QString& rights, bool isAdmin);

} // namespace UncheckedBills
