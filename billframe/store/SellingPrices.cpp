/*
 * Reads selling prices and unit costs afresh on each call and keeps nothing between calls. offer
 * fetches the candidate prices and the cost as one row and takes the first price present, while
 * unitCosts gets the cost alone for a whole list of goods.
 */
#include "billframe/store/SellingPrices.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace SellingPrices {

namespace {

std::optional<double> numberOf(const QVariant& v)
{
    // Without this test a NULL would become 0 and pass for a real price.
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

Offer offer(db::Connection& c, qint64 customerId, qint64 itemId, qint64 billId)
{
    const db::Recordset rs = c.query(
        QStringLiteral(
            "SELECT (SELECT fprice FROM tblCustomerPrice WHERE fcustomerid = ? AND fitemid = ?),"
            " (SELECT coalesce(b.fSalePrice, b.famountTax / b.fqty) FROM icstockbillentry AS b INNER JOIN icstockbill AS a ON a.finterid = b.finterid"
            "  WHERE a.ftrantype = ? AND a.fcancellation = 0 AND a.fcustomerid = ? AND b.fitemid = ? AND a.finterid <> ?"
            "  AND b.fqty <> 0 AND b.famountTax IS NOT NULL"
            "  ORDER BY a.fdate DESC, a.finterid DESC, b.fentryid DESC LIMIT 1),"
            " (SELECT fOutPrice FROM icitem WHERE fitemid = ? AND fOutPrice <> 0),"
            " (SELECT famount / fqty FROM tblTimeStock WHERE fitemid = ? AND fqty > 0)"),
        {customerId, itemId, SaleKind, customerId, itemId, billId, itemId, itemId});
    const QVariantList row = rs.rows().value(0);
    Offer o;
    // The columns stand in order of preference. A listed price of 0 still counts as found and ends
    // the search.
    for (int i = 0; i < 3 && !o.price; ++i)
        o.price = numberOf(row.value(i));
    o.unitCost = numberOf(row.value(3));
    return o;
}

QHash<qint64, double> unitCosts(db::Connection& c, const QList<qint64>& itemIds)
{
    QHash<qint64, double> costs;
    // An empty list would leave nothing between the brackets of IN.
    if (itemIds.isEmpty())
        return costs;
    QStringList marks;
    QVariantList ids;
    for (qint64 id : itemIds) {
        marks << QStringLiteral("?");
        ids << id;
    }
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT fitemid, famount / fqty FROM tblTimeStock WHERE fqty > 0 AND fitemid IN (%1)").arg(marks.join(u',')),
        ids);
    // Goods without stock get no entry, so a caller must tell a missing key from a cost of 0.
    for (const QVariantList& row : rs.rows())
        costs.insert(row.at(0).toLongLong(), row.at(1).toDouble());
    return costs;
}

} // namespace SellingPrices
