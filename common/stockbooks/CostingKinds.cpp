/*
 * Sorts bill kinds by the sign they are counted with and renders that split as SQL.
 */
#include "common/stockbooks/CostingKinds.h"

#include "common/BillKinds.h"
#include "common/stockbooks/OpeningRule.h"

CostingKinds::CostingKinds(bool allKinds)
    : receipts(billkinds::countedKinds(1, allKinds)), issues(billkinds::countedKinds(-1, allKinds))
{
    // inbound() appends Count itself, so one left here would be listed twice.
    receipts.removeAll(Count);
}

QString CostingKinds::roleSql(const QString& alias) const
{
    return QStringLiteral("CASE WHEN %1.ftrantype IN (%2) THEN %3 WHEN %1.ftrantype = %4 THEN %4 ELSE %5 END")
        .arg(alias, OpeningRule::kindList(issues))
        .arg(int(Issue))
        .arg(int(Count))
        .arg(int(Receipt));
}
