/*
 * Lists the items with lines to price in a date range, and prices one of them. Both take the range
 * as whole days, `to` included. Pricing is left to a FifoRun opened for that single item, whose
 * outcome and failures become the return value or an exception.
 */
#include "common/stockbooks/FifoCosting.h"

#include "common/stockbooks/CostingKinds.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/OpeningRule.h"
#include "platform/db/Connection.h"

namespace FifoCosting {

namespace {

QString isoDay(QDate d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

QList<Item> issuedItems(db::Connection& connection, QDate from, QDate to, bool allKinds)
{
    // The upper bound is the day after `to`, exclusive, so a bill dated with a time on the last
    // day still counts. The left join keeps items that have no icitem row, with empty texts.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT i.fitemid, coalesce(g.fnumber, ''), coalesce(g.fname, ''), coalesce(g.fmodel, '') FROM "
                       "(SELECT DISTINCT e.fitemid FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                       " WHERE (h.ftrantype IN (%1) OR (h.ftrantype = ? AND e.fqty < 0)) AND h.fcancellation = 0 "
                       " AND h.fdate >= ? AND h.fdate < ?) AS i "
                       "LEFT JOIN icitem AS g ON g.fitemid = i.fitemid ORDER BY g.fnumber NULLS FIRST, i.fitemid")
            .arg(OpeningRule::kindList(CostingKinds(allKinds).issues)),
        {int(CostingKinds::Count), isoDay(from), isoDay(to.addDays(1))});
    QList<Item> items;
    for (const QVariantList& row : rs.rows())
        items << Item{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString()};
    return items;
}

bool costItem(db::Connection& connection, qint64 itemId, QDate from, QDate to, bool allKinds)
{
    FifoRun run(connection, from, to, {itemId}, allKinds);
    const bool priced = run.cost(itemId).kind != FifoRun::Outcome::Refused;
    run.finish();
    // Failures are looked at only after finish(), and before returning, so false means a refusal
    // and not an error.
    if (!run.failures().isEmpty())
        throw run.failures().first().error;
    return priced;
}

} // namespace FifoCosting
