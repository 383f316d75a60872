/*
 * Moves the rows of tblTimeStock by the signed sums of stored bill lines, and lists the items or
 * warehouse places that end below zero. The shortage queries join a table of what was taken to the
 * stock as it stands, so they have to run after the posting they judge. Several functions return a
 * Statement instead of running it, so that a caller can send it with its writes; shortagesFrom
 * then reads the rows by column position. SQL text and bound values are built side by side, and
 * the values must follow the order of the placeholders.
 */
#include "billframe/store/StockPosting.h"

#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/IdArray.h"
#include "platform/db/IdMatch.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QMap<qint64, StockPosting::Level> levels(db::Connection& connection, const QString& sql, const QVariantList& params)
{
    QMap<qint64, StockPosting::Level> result;
    const db::Recordset rs = connection.query(sql, params);
    for (const QVariantList& row : rs.rows())
        result.insert(row.at(0).toLongLong(), {row.at(1).toDouble(), row.at(2).toDouble()});
    return result;
}

// What posting the stored lines of the bills with `sign` takes out, as a table (fitemid, qty).
QString takenByBills(const db::Connection& connection, const QList<qint64>& billIds, int sign, QVariantList& values)
{
    const db::IdMatch bills = db::matchAny(connection, billIds);
    // Bound in text order: the factor, the rounding, then the bills of the condition. The factor
    // is turned round because adding to the stock is a negative taking: lines of 5 and 3 posted
    // with sign 1 give -8, with sign -1 they give 8.
    values << -sign << StockPosting::Places << bills.value;
    return QStringLiteral("SELECT fitemid, round(? * total(fqty), ?) AS qty FROM icstockbillentry "
                          "WHERE finterid %1 GROUP BY fitemid").arg(bills.condition);
}

// `taken` as a table (fitemid, qty): items and quantities go in as two arrays matched by position.
QString takenPairs(const StockPosting::Taken& taken, QVariantList& values)
{
    // The loop runs through the map in key order, as keys() does, so position n in both arrays is
    // the same item: {7: 2.5, 9: -1} becomes [7,9] and [2.5,-1].
    QJsonArray quantities;
    for (double qty : taken)
        quantities.append(qty);
    values << db::idArray(taken.keys()) << QString::fromUtf8(QJsonDocument(quantities).toJson(QJsonDocument::Compact));
    return QStringLiteral("SELECT CAST(i.value AS INTEGER) AS fitemid, q.value AS qty "
                          "FROM json_each(?) AS i JOIN json_each(?) AS q ON q.key = i.key");
}

// The items below 0 of `taken`, a table (fitemid, qty) of what was taken whose text binds
// `takenValues`; with `loweredOnly`, only those the taking lowered.
db::Connection::Statement shortages(const QString& taken, const QVariantList& takenValues, bool loweredOnly)
{
    constexpr int places = StockPosting::Places;
    // The inner join leaves out an item that has no stock row; the left join keeps one that icitem
    // lacks, with empty texts. shortagesFrom depends on this column order.
    QString sql = QStringLiteral(
        "SELECT s.fitemid, ifnull(c.fnumber, ''), ifnull(c.fname, ''), ifnull(c.fmodel, ''), ifnull(c.fUnit, ''),"
        " round(t.qty, ?), s.fqty FROM (%1) AS t JOIN tblTimeStock AS s ON s.fitemid = t.fitemid"
        " LEFT JOIN icitem AS c ON c.fitemid = s.fitemid WHERE round(s.fqty, ?) < 0").arg(taken);
    // The first placeholder stands in the select list, ahead of those inside `taken`, and the
    // WHERE comes after both, so the values go in around `takenValues`.
    QVariantList params = {places};
    params << takenValues << places;
    if (loweredOnly) {
        // Rounded before the test, so a tiny remainder of floating-point sums does not count as a
        // taking.
        sql += QStringLiteral(" AND round(t.qty, ?) > 0");
        params << places;
    }
    return {sql + QStringLiteral(" ORDER BY c.fnumber, s.fitemid"), params};
}

} // namespace

void StockPosting::post(db::Connection& connection, qint64 billId, int sign)
{
    const db::Connection::Statement statement = posting(billId, sign);
    connection.execute(statement.sql, statement.params);
}

// Adds to what the row holds, so running it twice moves the stock twice; the opposite sign undoes
// it while the same lines are still stored. With a row at 10 and lines of 2 and 3, sign -1 makes
// excluded.fqty -5 and leaves 5. Rounding the new level as well as the sum keeps float remainders
// from piling up over many bills.
db::Connection::Statement StockPosting::posting(qint64 billId, int sign)
{
    // One statement per bill: the sum of an item's lines is what posting them one by one adds.
    // Items go in their order, so two bills written side by side on a server wait for each
    // other's rows rather than each holding one the other needs.
    return {QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) "
                           "SELECT fitemid, round(?1 * total(fqty), ?3), round(?1 * total(famount), ?3) "
                           "FROM icstockbillentry WHERE finterid = ?2 GROUP BY fitemid ORDER BY fitemid "
                           "ON CONFLICT (fitemid) DO UPDATE SET "
                           "fqty = round(tblTimeStock.fqty + excluded.fqty, ?3), "
                           "famount = round(tblTimeStock.famount + excluded.famount, ?3)"),
            {sign, billId, Places}};
}

void StockPosting::removeEmptyRows(db::Connection& connection)
{
    connection.execute(emptyRowsRemoval().sql);
}

// The test is for exactly 0, which works because posting stores rounded levels. A row with
// quantity 0 but an amount left over stays.
db::Connection::Statement StockPosting::emptyRowsRemoval()
{
    return {QStringLiteral("DELETE FROM tblTimeStock WHERE fqty = 0 AND famount = 0"), {}};
}

// Finds the items through the bill's stored lines, so it has to run after the posting and before
// those lines are deleted.
db::Connection::Statement StockPosting::emptiedRowsRemoval(qint64 billId)
{
    return {QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid IN (SELECT fitemid FROM icstockbillentry "
                           "WHERE finterid = ?) AND fqty = 0 AND famount = 0"),
            {billId}};
}

// Rows at 0 are included here but left out by rebuild(), so a comparison of the two maps has to
// allow for an item found in this one alone.
QMap<qint64, StockPosting::Level> StockPosting::current(db::Connection& connection)
{
    return levels(connection, QStringLiteral("SELECT fitemid, round(fqty, ?1), round(famount, ?1) FROM tblTimeStock"), {Places});
}

// A quantity of 4 with an amount of 10 gives 2.5; a quantity of 0 gives 0 even where an amount is
// left, which avoids the division.
double StockPosting::unitCost(db::Connection& connection, qint64 itemId)
{
    return connection.scalar(QStringLiteral("SELECT iif(fqty = 0, 0, famount / fqty) FROM tblTimeStock WHERE fitemid = ?"),
                             {itemId}).toDouble();
}

// `numberSql` becomes part of the statement's text, and `numberParams` fill the placeholders in
// it. Locked goods are passed over, and LIMIT 1 settles a code that several items share.
db::Connection::Statement StockPosting::unitCostOfCode(const QString& numberSql, const QVariantList& numberParams)
{
    return {QStringLiteral("SELECT iif(fqty = 0, 0, famount / fqty) FROM tblTimeStock WHERE fitemid = "
                           "(SELECT fitemid FROM vICItem WHERE fislock = 0 AND fnumber = %1 LIMIT 1)").arg(numberSql),
            numberParams};
}

StockPosting::Taken StockPosting::taken(db::Connection& connection, const QList<qint64>& billIds, int sign)
{
    Taken result;
    QVariantList values;
    const db::Recordset rs = connection.query(takenByBills(connection, billIds, sign, values), values);
    for (const QVariantList& row : rs.rows())
        result.insert(row.at(0).toLongLong(), row.at(1).toDouble());
    return result;
}

// Judges by the present level alone: an item of `taken` now at -3 is listed even if the bills put
// 2 in.
QList<StockPosting::Shortage> StockPosting::belowZero(db::Connection& connection, const Taken& taken)
{
    QVariantList values;
    // `values` is passed by reference and read inside shortages, after takenPairs has filled it,
    // so the order in which the arguments are evaluated does not matter.
    const db::Connection::Statement query = shortages(takenPairs(taken, values), values, false);
    return shortagesFrom(connection.query(query.sql, query.params));
}

db::Connection::Statement StockPosting::loweredBelowZero(const db::Connection& connection, const QList<qint64>& billIds,
                                                         int sign, const Taken& givenBack)
{
    QVariantList values;
    // Each source gives an item one value at most, so its sum is the same in any order.
    QString taken = takenByBills(connection, billIds, sign, values);
    // UNION ALL, since a plain UNION would merge an item's two equal rows and halve its sum. If
    // the new lines take 12 and `givenBack` holds -10 for the old ones, the item was lowered by 2;
    // with new lines of 10 the sum is 0 and it is not listed.
    if (!givenBack.isEmpty())
        taken += QStringLiteral(" UNION ALL ") + takenPairs(givenBack, values);
    return shortages(QStringLiteral("SELECT fitemid, total(qty) AS qty FROM (%1) AS u GROUP BY fitemid").arg(taken), values, true);
}

db::Connection::Statement StockPosting::placesLoweredBelowZero(const QString& moves, const QVariantList& moveParams,
                                                               const WarehouseStock::Quantities& givenBack)
{
    constexpr int places = WarehouseStock::Places;
    // Binding order: the rounding in the select list, the values of `moves`, the three arrays of
    // `givenBack` if there are any, then the two roundings of the WHERE.
    QVariantList params = {places};
    params << moveParams;
    // Moves count stock coming in as positive, so they are negated to read as what was taken.
    QString taken = QStringLiteral("SELECT fitemid, fstockid, -fqty AS qty FROM (%1) AS m").arg(moves);
    if (!givenBack.isEmpty()) {
        // One pass fills all three lists, so the same position in each belongs to one pair of item
        // and warehouse; the join below matches them by that position.
        QList<qint64> items, stocks;
        QJsonArray quantities;
        for (auto it = givenBack.cbegin(); it != givenBack.cend(); ++it) {
            items << it.key().first;
            stocks << it.key().second;
            quantities.append(it.value());
        }
        taken += QStringLiteral(" UNION ALL SELECT CAST(i.value AS INTEGER), CAST(w.value AS INTEGER), q.value FROM json_each(?) AS i "
                                "JOIN json_each(?) AS w ON w.key = i.key JOIN json_each(?) AS q ON q.key = i.key");
        params << db::idArray(items) << db::idArray(stocks)
               << QString::fromUtf8(QJsonDocument(quantities).toJson(QJsonDocument::Compact));
    }
    params << places << places;
    // Grouping by item and warehouse nets all moves at one place before the test. The warehouse
    // name goes last, as the eighth column, so the first seven match the query for the company's
    // stock.
    return {QStringLiteral(
                "SELECT p.fitemid, ifnull(c.fnumber, ''), ifnull(c.fname, ''), ifnull(c.fmodel, ''), ifnull(c.fUnit, ''),"
                " round(t.qty, ?), p.fqty, ifnull(w.fname, '') FROM"
                " (SELECT fitemid, fstockid, total(qty) AS qty FROM (%1) AS u GROUP BY fitemid, fstockid) AS t"
                " JOIN tblWarehouseStock AS p ON p.fitemid = t.fitemid AND p.fstockid = t.fstockid"
                " LEFT JOIN icitem AS c ON c.fitemid = p.fitemid LEFT JOIN tblStock AS w ON w.fitemid = p.fstockid"
                " WHERE round(p.fqty, ?) < 0 AND round(t.qty, ?) > 0 ORDER BY c.fnumber, p.fitemid, w.fnumber")
                .arg(taken),
            params};
}

QList<StockPosting::Shortage> StockPosting::placesBelowZero(db::Connection& connection, const QList<qint64>& billIds,
                                                           int sign, qint64 defaultStock)
{
    QList<Shortage> items;
    // Each bill is netted by itself, so a later bill that puts 5 back does not hide an earlier one
    // that took 5, and a place lowered by two bills is listed twice. The level compared is the one
    // after all of them.
    for (qint64 billId : billIds) {
        QVariantList params;
        const QString moves = QStringLiteral("SELECT fitemid, fstockid, ? * fqty AS fqty FROM (%1) AS b")
                                  .arg(WarehouseStock::billMovesSql(billId, defaultStock, params));
        // The sign's placeholder comes before the text of billMovesSql, whose values are already
        // in the list, so it has to go to the front.
        params.prepend(sign);
        const db::Connection::Statement query = placesLoweredBelowZero(moves, params, {});
        items << shortagesFrom(connection.query(query.sql, query.params));
    }
    return items;
}

QList<StockPosting::Shortage> StockPosting::shortagesFrom(const db::Recordset& rs)
{
    QList<Shortage> items;
    // value(7) gives an empty variant where a row has just seven columns, while at(7) would be out
    // of range; the warehouse then stays empty.
    for (const QVariantList& row : rs.rows())
        items << Shortage{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                          row.at(4).toString(), row.at(5).toDouble(), row.at(6).toDouble(), row.value(7).toString()};
    return items;
}

QMap<qint64, StockPosting::Level> StockPosting::rebuild(db::Connection& connection)
{
    QVariantList params;
    // sumsSql fills `params` as it writes the text, so it has to run before they are passed on.
    // The result is just read; tblTimeStock is not changed.
    const QString sums = StockRebuild::sumsSql(params);
    return levels(connection, QStringLiteral("SELECT fitemid, fqty, famount FROM (%1) AS sums WHERE fqty <> 0 OR famount <> 0").arg(sums),
                  params);
}
