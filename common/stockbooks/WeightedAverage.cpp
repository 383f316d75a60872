#include "common/stockbooks/WeightedAverage.h"

#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"

namespace WeightedAverage {

QList<Unpriced> run(db::Connection& connection, QDate from, QDate to, int qtyDecimals)
{
    QList<OpeningRule::LineSource> sources = {OpeningRule::LineSource{{1, 5}, 1, {}, to}};
    if (from.isValid())
        sources << OpeningRule::LineSource{{3}, -1, {}, from.addDays(-1)};
    // Sums are rounded as the current stock rounds them, so that decimals that cancel out leave no
    // stock to average; the lines of such items keep their price.
    QVariantList params{StockRebuild::Places, StockRebuild::Places};
    const QString movements = OpeningRule::movementsSql(sources, params);

    db::Transaction tx(connection);
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.wa_cost"));
    connection.execute(QStringLiteral("CREATE TEMP TABLE wa_cost (fitemid INTEGER PRIMARY KEY, fqty REAL, famount REAL)"));
    connection.execute(QStringLiteral("INSERT INTO temp.wa_cost SELECT fitemid, round(total(fqty), ?), round(total(famount), ?) "
                                      "FROM (%1) GROUP BY fitemid").arg(movements),
                       params);
    QVariantList range{to.addDays(1).toString(Qt::ISODate)};
    QString inRange = QStringLiteral("h.fdate < ?");
    if (from.isValid()) {
        inRange += QStringLiteral(" AND h.fdate >= ?");
        range << from.toString(Qt::ISODate);
    }
    const QString issuedInRange =
        QStringLiteral("SELECT h.finterid FROM icstockbill AS h WHERE h.ftrantype = 3 AND h.fcancellation = 0 AND %1").arg(inRange);
    // An average over no stock, or stock owed, is no cost of anything.
    QList<Unpriced> unpriced;
    connection.forEachRow(QStringLiteral("SELECT i.fitemid, coalesce(g.fnumber, ''), coalesce(g.fname, ''), coalesce(c.fqty, 0) FROM "
                                         "(SELECT DISTINCT fitemid FROM icstockbillentry WHERE finterid IN (%1)) AS i "
                                         "LEFT JOIN temp.wa_cost AS c ON c.fitemid = i.fitemid LEFT JOIN icitem AS g ON g.fitemid = i.fitemid "
                                         "WHERE coalesce(c.fqty, 0) <= 0 ORDER BY g.fnumber, i.fitemid")
                              .arg(issuedInRange),
                          range, [&](const db::RowView& row) {
                              unpriced << Unpriced{row.integer(0), row.text(1), row.text(2), row.number(3)};
                          });
    connection.execute(QStringLiteral("UPDATE icstockbillentry AS e SET fPrice = c.famount / c.fqty, famount = c.famount / c.fqty * e.fqty "
                                      "FROM temp.wa_cost AS c WHERE c.fitemid = e.fitemid AND c.fqty > 0 AND e.finterid IN (%1)")
                           .arg(issuedInRange),
                       range);
    connection.execute(QStringLiteral("DROP TABLE temp.wa_cost"));
    StockRebuild::rebuild(connection);
    connection.execute(QStringLiteral("DELETE FROM tblTimeStock WHERE round(fqty, ?) = 0"), {qtyDecimals});
    LastCostDate::write(connection, to);
    tx.commit();
    return unpriced;
}

} // namespace WeightedAverage
