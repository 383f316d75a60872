/*
 * Splits a list of unchecked bills by the operator's rights into the ids that may be checked and
 * the names of the kinds left over.
 */
#include "app/stockbooks/UncheckedBills.h"

#include "common/BillKinds.h"
#include "common/mdlMain.h"

namespace UncheckedBills {

Checkable checkable(const QList<PeriodClose::OpenBill>& bills, const QString& rights, bool isAdmin)
{
    Checkable result;
    for (const PeriodClose::OpenBill& bill : bills) {
        const BillKind* kind = billkinds::find(bill.kind);
        // The right is the kind's letter with 02 added, so E gives E02.
        const QString right = kind ? kind->rightLetter + QStringLiteral("02") : QString();
        const bool allowed = kind && (kind->rightLetter.isEmpty() ? isAdmin : mdlMain::hasRight(rights, isAdmin, right));
        if (allowed) {
            result.bills << bill.id;
            continue;
        }
        // The bill's own kind name comes first, then the known kind's name, then the bare number.
        const QString name = !bill.kindName.isEmpty() ? bill.kindName : kind ? kind->name : QString::number(bill.kind);
        const QString left = kind && !kind->rightLetter.isEmpty() ? QStringLiteral("%1（%2）").arg(name, right)
                                                                  : QStringLiteral("%1（仅系统管理员）").arg(name);
        // Ten bills of one kind still give a single entry.
        if (!result.leftKinds.contains(left))
            result.leftKinds << left;
    }
    return result;
}

} // namespace UncheckedBills
