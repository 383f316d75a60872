#include "common/stockbooks/FifoCosting.h"

#include "common/stockbooks/FifoRun.h"
#include "platform/db/Connection.h"

namespace FifoCosting {

namespace {

constexpr int Issue = 3;
constexpr int Count = 5;

QString isoDay(QDate d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

QList<Item> issuedItems(db::Connection& connection, QDate from, QDate to)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT i.fitemid, coalesce(g.fnumber, ''), coalesce(g.fname, ''), coalesce(g.fmodel, '') FROM "
                       "(SELECT DISTINCT e.fitemid FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                       " WHERE (h.ftrantype = ? OR (h.ftrantype = ? AND e.fqty < 0)) AND h.fcancellation = 0 "
                       " AND h.fdate >= ? AND h.fdate < ?) AS i "
                       "LEFT JOIN icitem AS g ON g.fitemid = i.fitemid ORDER BY g.fnumber NULLS FIRST, i.fitemid"),
        {Issue, Count, isoDay(from), isoDay(to.addDays(1))});
    QList<Item> items;
    for (const QVariantList& row : rs.rows())
        items << Item{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString()};
    return items;
}

bool costItem(db::Connection& connection, qint64 itemId, QDate from, QDate to)
{
    FifoRun run(connection, from, to, {itemId});
    const bool priced = run.cost(itemId).kind != FifoRun::Outcome::Refused;
    run.finish();
    return priced;
}

} // namespace FifoCosting
