#include "common/stockbooks/WeightedAverage.h"

#include "common/stockbooks/CostingKinds.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/PragmaScope.h"
#include "platform/db/RowView.h"

#include <QSet>

namespace WeightedAverage {

namespace {

// The line of the averaged movements with the lowest value a unit, the outbound lines before the
// range taken negated: a red receipt or count loss booked far above cost, or a receipt booked
// below nothing.
void findCulprit(db::Connection& connection, const CostingKinds& kinds, Unpriced& item, QDate from, QDate to)
{
    const QString key = QStringLiteral("CASE WHEN q = 0 THEN iif(a < 0, -1e300, 1e300) ELSE a / abs(q) END");
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT billno, day FROM ("
                       " SELECT NULL AS billno, NULL AS day, bal.fqty AS q, bal.famount AS a, 0 AS n FROM tblStockBal AS bal"
                       "  WHERE bal.fitemid = ?1 AND %1"
                       " UNION ALL SELECT h.fbillno, h.fdate, e.fqty, iif(h.ftrantype IN (%3), -1, 1) * e.famount, h.finterid"
                       "  FROM icstockbillentry AS e CROSS JOIN icstockbill AS h"
                       "  WHERE h.finterid = e.finterid AND e.fitemid = ?1 AND h.fcancellation = 0"
                       "  AND ((h.ftrantype IN (%4) AND h.fdate < ?2) OR (h.ftrantype IN (%3) AND h.fdate < ?3))"
                       ") AS moves ORDER BY %2, day, n LIMIT 1")
            .arg(OpeningRule::countedBalance(QStringLiteral("bal")), key, OpeningRule::kindList(kinds.issues),
                 OpeningRule::kindList(kinds.inbound())),
        {item.id, to.addDays(1).toString(Qt::ISODate), from.isValid() ? from.toString(Qt::ISODate) : QString()});
    if (rs.rows().isEmpty())
        return;
    item.billNo = rs.rows().at(0).at(0).toString();
    item.billDate = QDate::fromString(rs.rows().at(0).at(1).toString().left(10), Qt::ISODate);
}

// The lines a refused first-in-first-out run left unpriced (FifoRestart) are priced now, in the
// range, for every item but the unpriced ones.
void narrowRestarts(db::Connection& connection, const QList<Unpriced>& unpriced, QDate from, QDate to)
{
    QSet<qint64> left;
    for (const Unpriced& item : unpriced)
        left.insert(item.id);
    const QHash<qint64, FifoRestart::Span> restarts = FifoRestart::read(connection);
    for (auto it = restarts.cbegin(); it != restarts.cend(); ++it) {
        const FifoRestart::Span narrowed = FifoRestart::narrowed(it.value(), from, to);
        if (!left.contains(it.key()) && (narrowed.from != it.value().from || narrowed.to != it.value().to))
            FifoRestart::write(connection, it.key(), narrowed);
    }
}

// An average issued whole leaves nothing: each line is priced at the average to the cent, and
// the last (by date, bill and line) takes what the others left, so that value and units reach
// zero together. Two units of 332.25 go out at 166.13 and 166.12, never twice 166.13.
void leaveNothingOfWholeIssues(db::Connection& connection, const QString& issuedInRange, const QVariantList& range,
                               int qtyDecimals)
{
    const QString sql = QStringLiteral(
        "UPDATE icstockbillentry AS e SET famount = round(e.famount + s.gap, 2), fPrice = round(e.famount + s.gap, 2) / e.fqty "
        "FROM (SELECT l.finterid, l.fentryid, g.gap FROM"
        " (SELECT e.finterid, e.fentryid, e.fitemid, row_number() OVER (PARTITION BY e.fitemid"
        "   ORDER BY h.fdate DESC, h.finterid DESC, e.fentryid DESC) AS back"
        "  FROM icstockbillentry AS e JOIN icstockbill AS h ON h.finterid = e.finterid WHERE e.finterid IN (%1)) AS l"
        " JOIN (SELECT e.fitemid, c.famount - sum(e.famount) AS gap FROM icstockbillentry AS e"
        "  JOIN temp.wa_cost AS c ON c.fitemid = e.fitemid WHERE e.finterid IN (%1) AND c.fqty > 0 AND c.famount >= 0"
        "  GROUP BY e.fitemid, c.fqty, c.famount HAVING round(c.fqty - sum(e.fqty), ?) = 0) AS g ON g.fitemid = l.fitemid"
        " WHERE l.back = 1) AS s "
        "WHERE e.finterid = s.finterid AND e.fentryid = s.fentryid AND e.fqty <> 0 AND s.gap <> 0");
    connection.execute(sql.arg(issuedInRange), range + range + QVariantList{qtyDecimals});
}

} // namespace

Result run(db::Connection& connection, QDate from, QDate to, int qtyDecimals, qint64 defaultStock)
{
    const db::LongWork costing(connection);
    const bool allKinds = defaultStock != 0;
    const CostingKinds kinds(allKinds);
    QList<OpeningRule::LineSource> sources = {OpeningRule::LineSource{kinds.inbound(), 1, {}, to}};
    if (from.isValid())
        sources << OpeningRule::LineSource{kinds.issues, -1, {}, from.addDays(-1)};
    // Sums are rounded as the current stock rounds them, so that decimals that cancel out leave no
    // stock to average; the lines of such items keep their price.
    QVariantList params{StockRebuild::Places, StockRebuild::Places};
    const QString movements = OpeningRule::movementsSql(sources, params);

    db::Transaction tx(connection);
    Result result;
    if (allKinds && !(result.refusal = PeriodClose::costingRefusal(connection, from)).isEmpty())
        return result;
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.wa_cost"));
    connection.execute(QStringLiteral("CREATE TEMP TABLE wa_cost (fitemid INTEGER PRIMARY KEY, fqty REAL, famount REAL)"));
    {
        // The lines of the GROUP BY sorted in short runs, as the rebuild sorts them (StockRebuild).
        const db::PragmaScope shortSortRuns(connection, QStringLiteral("cache_size"), StockRebuild::kSortCacheSize);
        connection.execute(QStringLiteral("INSERT INTO temp.wa_cost SELECT fitemid, round(total(fqty), ?), round(total(famount), ?) "
                                          "FROM (%1) AS moves GROUP BY fitemid").arg(movements),
                           params);
    }
    QVariantList range{to.addDays(1).toString(Qt::ISODate)};
    QString inRange = QStringLiteral("h.fdate < ?");
    if (from.isValid()) {
        inRange += QStringLiteral(" AND h.fdate >= ?");
        range << from.toString(Qt::ISODate);
    }
    const QString issuedInRange =
        QStringLiteral("SELECT h.finterid FROM icstockbill AS h WHERE h.ftrantype IN (%1) AND h.fcancellation = 0 AND %2")
            .arg(OpeningRule::kindList(kinds.issues), inRange);
    // An average over no stock, or stock owed, is no cost of anything; nor is a value below zero.
    // The items issued in the range are read once, for those and for the count of the others.
    QList<Unpriced>& unpriced = result.unpriced;
    int issued = 0;
    connection.forEachRow(QStringLiteral("SELECT i.fitemid, coalesce(g.fnumber, ''), coalesce(g.fname, ''), coalesce(c.fqty, 0), "
                                         "coalesce(c.famount, 0) FROM "
                                         "(SELECT DISTINCT fitemid FROM icstockbillentry WHERE finterid IN (%1)) AS i "
                                         "LEFT JOIN temp.wa_cost AS c ON c.fitemid = i.fitemid LEFT JOIN icitem AS g ON g.fitemid = i.fitemid "
                                         "ORDER BY g.fnumber, i.fitemid")
                              .arg(issuedInRange),
                          range, [&](const db::RowView& row) {
                              ++issued;
                              if (row.number(3) <= 0 || row.number(4) < 0)
                                  unpriced << Unpriced{row.integer(0), row.text(1), row.text(2), row.number(3), row.number(4), {}, {}};
                          });
    for (Unpriced& item : unpriced)
        if (item.hasStock())
            findCulprit(connection, kinds, item, from, to);
    result.pricedItems = issued - int(unpriced.size());
    // Amounts are written to the cent, as the books keep them.
    result.pricedLines = connection.execute(QStringLiteral("UPDATE icstockbillentry AS e SET fPrice = c.famount / c.fqty, "
                                      "famount = round(c.famount / c.fqty * e.fqty, 2) "
                                      "FROM temp.wa_cost AS c WHERE c.fitemid = e.fitemid AND c.fqty > 0 AND c.famount >= 0 "
                                      "AND e.finterid IN (%1)")
                           .arg(issuedInRange),
                       range);
    leaveNothingOfWholeIssues(connection, issuedInRange, range, qtyDecimals);
    connection.execute(QStringLiteral("DROP TABLE temp.wa_cost"));
    narrowRestarts(connection, unpriced, from, to);
    StockRebuild::rebuild(connection, {}, defaultStock);
    connection.execute(QStringLiteral("DELETE FROM tblTimeStock WHERE round(fqty, ?) = 0"), {qtyDecimals});
    LastCostDate::write(connection, to);
    tx.commit();
    return result;
}

} // namespace WeightedAverage
