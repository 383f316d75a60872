/*
 * Works out quantities per item and warehouse from balance rows and bill lines, and keeps them in
 * tblWarehouseStock. The select builders return SQL text and append its values to `params` in
 * placeholder order, so text and values must be put together in the same order. Those movements
 * are summed from scratch by rebuild, rebuilt and at, or added to the stored rows by the posting
 * functions, which return a statement for the caller to run. What names no warehouse goes to the
 * default one on each of these paths.
 */
#include "common/stockbooks/WarehouseStock.h"

#include "common/BillKinds.h"
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/OpeningRule.h"

namespace WarehouseStock {

namespace {

// The bill kind that moves stock between two warehouses, so each of its lines yields two
// movements.
constexpr int Transfer = 9;

// The text holds one placeholder, for the default warehouse, which must be bound where the
// expression stands. Both a null and a 0 in the column fall back to it.
QString warehouse(const QString& column)
{
    return QStringLiteral("CASE WHEN coalesce(%1, 0) = 0 THEN ? ELSE %1 END").arg(column);
}

// The lines of the bills `where` picks, each in the warehouse it moves: receipts and counts as
// stored, issues and a transfer's source negated, a transfer's destination as stored.
QString linesSql(const QString& where, const QVariantList& whereParams, qint64 defaultStock, QVariantList& params)
{
    // The kind lists are written into the text rather than bound, so they add nothing to `params`.
    const QString counted = OpeningRule::kindList(billkinds::countedKinds(1, true) + billkinds::countedKinds(-1, true)
                                                  + QList<int>{Transfer});
    const QString taken = OpeningRule::kindList(billkinds::countedKinds(-1, true) + QList<int>{Transfer});
    const QString lines = QStringLiteral(" FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid WHERE ");
    // One pair for each half of the UNION ALL, as each half has its own warehouse placeholder and
    // its own copy of `where`. A transfer of 5 from warehouse 2 to 3 gives -5 in 2 from the first
    // half and 5 in 3 from the second.
    params << defaultStock << whereParams << defaultStock << whereParams;
    return QStringLiteral("SELECT e.fitemid, %1 AS fstockid, CASE WHEN h.ftrantype IN (%2) THEN -e.fqty ELSE e.fqty END AS fqty")
               .arg(warehouse(QStringLiteral("h.fstockid1")), taken)
        + lines + where + QStringLiteral(" AND h.ftrantype IN (%1)").arg(counted)
        + QStringLiteral(" UNION ALL SELECT e.fitemid, %1, e.fqty").arg(warehouse(QStringLiteral("h.fstockid2"))) + lines + where
        + QStringLiteral(" AND h.ftrantype = %1").arg(Transfer);
}

// The select must give item, warehouse and quantity in that order, one row per pair, because the
// pair is the key of the result.
Quantities quantities(db::Connection& connection, const QString& sql, const QVariantList& params)
{
    Quantities result;
    connection.forEachRow(sql, params, [&result](const db::RowView& row) {
        result.insert({row.integer(0), row.integer(1)}, row.number(2));
    });
    return result;
}

QString sumsSql(qint64 defaultStock, QVariantList& params)
{
    // round() stands before the subquery in the text, so its places are bound before the
    // movements' values.
    params << Places;
    QVariantList movementParams;
    const QString movements = movementsSql(defaultStock, movementParams);
    params << movementParams;
    return QStringLiteral("SELECT fitemid, fstockid, round(total(fqty), ?) AS fqty FROM (%1) AS moves GROUP BY fitemid, fstockid")
        .arg(movements);
}

} // namespace

namespace {

// The counted balance rows and the lines `where` picks among the bills not cancelled.
QString movementsWhere(const QString& where, const QVariantList& whereParams, qint64 defaultStock, QVariantList& params)
{
    // The balance half comes first in the text, so its default warehouse is bound before what
    // linesSql appends. `where` narrows the bill lines but not the balance rows, and has to be
    // empty or start with AND.
    params << defaultStock;
    const QString balances = QStringLiteral("SELECT bal.fitemid, %1 AS fstockid, bal.fqty FROM tblStockBal AS bal WHERE %2")
                                 .arg(warehouse(QStringLiteral("bal.fstockid")), OpeningRule::countedBalance(QStringLiteral("bal")));
    return balances + QStringLiteral(" UNION ALL ")
         + linesSql(QStringLiteral("h.fcancellation = 0") + where, whereParams, defaultStock, params);
}

} // namespace

QString movementsSql(qint64 defaultStock, QVariantList& params)
{
    return movementsWhere(QString(), {}, defaultStock, params);
}

// Stock at the end of `date` without the bill `exceptBill`; balance rows count whatever the date.
// A pair missing from the result stands at 0.
Quantities at(db::Connection& connection, qint64 defaultStock, const QDate& date, qint64 exceptBill)
{
    // Dates are ISO text that may carry a time: before the next day is up to the end of `date`.
    QVariantList params{Places};
    // For 2024-03-31 the bound is '2024-04-01', so a bill stored as '2024-03-31 18:00:00' is
    // included, while a text comparison with <= '2024-03-31' would drop it.
    const QString moves = movementsWhere(QStringLiteral(" AND h.fdate < ? AND h.finterid <> ?"),
                                         {date.addDays(1).toString(Qt::ISODate), exceptBill}, defaultStock, params);
    // The zero test sits outside the grouping so that it sees the rounded sum, and a tiny
    // remainder doesn't count as stock.
    return quantities(connection,
                      QStringLiteral("SELECT fitemid, fstockid, fqty FROM (SELECT fitemid, fstockid, round(total(fqty), ?) AS fqty "
                                     "FROM (%1) AS moves GROUP BY fitemid, fstockid) AS sums WHERE fqty <> 0").arg(moves),
                      params);
}

// Sums of 0 are written as rows too; the readers filter them out. Inside StockRebuild::rebuild
// this transaction is nested in the caller's.
void rebuild(db::Connection& connection, qint64 defaultStock)
{
    QVariantList params;
    const QString sums = sumsSql(defaultStock, params);
    db::Transaction tx(connection);
    connection.execute(QStringLiteral("DELETE FROM tblWarehouseStock"));
    connection.execute(QStringLiteral("INSERT INTO tblWarehouseStock (fitemid, fstockid, fqty) ") + sums, params);
    tx.commit();
}

namespace {

// Adds `sign` times the movements `moves` gives (a select of fitemid, fstockid, fqty whose text
// binds `moveParams`) to the table.
db::Connection::Statement added(const QString& moves, const QVariantList& moveParams, int sign)
{
    // With 12.5 stored, an issue of 2.5 posted with sign 1 adds -2.5 and leaves 10; posted with -1
    // it adds 2.5 and restores 12.5. Grouping first means each stored row is updated once, and the
    // last Places rounds the new total.
    QVariantList params{sign, Places};
    params << moveParams << Places;
    // Places in their order, so that two saves on a server wait for each other's rows.
    return {QStringLiteral("INSERT INTO tblWarehouseStock (fitemid, fstockid, fqty) "
                           "SELECT fitemid, fstockid, round(? * total(fqty), ?) FROM (%1) AS moves "
                           "GROUP BY fitemid, fstockid ORDER BY fitemid, fstockid "
                           "ON CONFLICT (fitemid, fstockid) DO UPDATE SET fqty = round(tblWarehouseStock.fqty + excluded.fqty, ?)")
                .arg(moves),
            params};
}

} // namespace

// The lines are read when the statement runs, so taking a bill back with -1 must come before its
// lines are changed or deleted. fcancellation isn't tested here, unlike in movementsSql: the
// caller decides whether the bill counts.
db::Connection::Statement posting(qint64 billId, int sign, qint64 defaultStock)
{
    QVariantList params;
    const QString lines = billMovesSql(billId, defaultStock, params);
    return added(lines, params, sign);
}

QString billMovesSql(qint64 billId, qint64 defaultStock, QVariantList& params)
{
    return linesSql(QStringLiteral("h.finterid = ?"), {billId}, defaultStock, params);
}

// Takes kind and warehouses from `places` instead of the bill's header row, so the lines can be
// summed without a join to icstockbill.
QString linesMovesSql(qint64 linesId, const BillPlaces& places, QVariantList& params)
{
    // The same fallback as warehouse(), done before binding.
    const auto inPlace = [&places](qint64 stock) { return stock != 0 ? stock : places.defaultStock; };
    const BillKind* kind = billkinds::find(places.kind);
    const QString lines = QStringLiteral(" FROM icstockbillentry WHERE finterid = ?");
    if (places.kind == Transfer) {
        params << inPlace(places.from) << linesId << inPlace(places.to) << linesId;
        return QStringLiteral("SELECT fitemid, ? AS fstockid, -fqty AS fqty") + lines
            + QStringLiteral(" UNION ALL SELECT fitemid, ?, fqty") + lines;
    }
    // An unknown or uncounted kind gets sign 0: its lines still come back, with quantity 0, and
    // change no total.
    const int sign = kind && kind->counted(true) ? kind->stockSign : 0;
    params << inPlace(places.from) << sign << linesId;
    return QStringLiteral("SELECT fitemid, ? AS fstockid, ? * fqty AS fqty") + lines;
}

db::Connection::Statement linesPosting(qint64 linesId, const BillPlaces& places, int sign)
{
    QVariantList params;
    const QString lines = linesMovesSql(linesId, places, params);
    return added(lines, params, sign);
}

// Neither rounded nor filtered, so a pair whose movements cancel out stays in the result with its
// sum.
Quantities moved(db::Connection& connection, qint64 billId, qint64 defaultStock)
{
    QVariantList params;
    const QString lines = billMovesSql(billId, defaultStock, params);
    return quantities(connection,
                      QStringLiteral("SELECT fitemid, fstockid, total(fqty) FROM (%1) AS moves GROUP BY fitemid, fstockid").arg(lines),
                      params);
}

// Posts an item's initial rows as posting does a bill's lines: with -1 before they are changed,
// with 1 afterwards.
db::Connection::Statement initialPosting(qint64 itemId, int sign, qint64 defaultStock)
{
    const QString rows = QStringLiteral("SELECT fitemid, %1 AS fstockid, fqty FROM tblStockBal WHERE fitemid = ? AND %2")
                             .arg(warehouse(QStringLiteral("fstockid")), InitialStock::isInitialRow(QStringLiteral("tblStockBal")));
    return added(rows, {defaultStock, itemId}, sign);
}

// For text that is used without bound values: with default warehouse 3, a 0 in the column yields
// 3. Every question mark is replaced, so `column` must not contain one.
QString placeOf(const QString& column, qint64 defaultStock)
{
    return warehouse(column).replace(QLatin1Char('?'), QString::number(defaultStock));
}

// Leaves out zero rows and rounds to Places as rebuilt() does, so the two results can be compared
// pair by pair.
Quantities current(db::Connection& connection)
{
    return quantities(connection, QStringLiteral("SELECT fitemid, fstockid, round(fqty, ?) FROM tblWarehouseStock WHERE fqty <> 0"),
                      {Places});
}

// The id settles the order among equal numbers, and a null name becomes empty text.
QList<QPair<qint64, QString>> warehouses(db::Connection& connection)
{
    QList<QPair<qint64, QString>> result;
    connection.forEachRow(QStringLiteral("SELECT fitemid, ifnull(fname, '') FROM tblStock ORDER BY fnumber, fitemid"), {},
                          [&result](const db::RowView& row) { result.append({row.integer(0), row.text(1)}); });
    return result;
}

// The sums rebuild() would write, worked out without touching the table.
Quantities rebuilt(db::Connection& connection, qint64 defaultStock)
{
    QVariantList params;
    const QString sums = sumsSql(defaultStock, params);
    return quantities(connection, QStringLiteral("SELECT fitemid, fstockid, fqty FROM (%1) AS sums WHERE fqty <> 0").arg(sums), params);
}

} // namespace WarehouseStock
