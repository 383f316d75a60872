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

} // namespace

void StockPosting::post(db::Connection& connection, qint64 billId, int sign)
{
    const db::Connection::Statement statement = posting(billId, sign);
    connection.execute(statement.sql, statement.params);
}

db::Connection::Statement StockPosting::posting(qint64 billId, int sign)
{
    // One statement per bill: the sum of an item's lines is what posting them one by one adds.
    return {QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) "
                           "SELECT fitemid, round(?1 * total(fqty), ?3), round(?1 * total(famount), ?3) "
                           "FROM icstockbillentry WHERE finterid = ?2 GROUP BY fitemid "
                           "ON CONFLICT (fitemid) DO UPDATE SET "
                           "fqty = round(tblTimeStock.fqty + excluded.fqty, ?3), "
                           "famount = round(tblTimeStock.famount + excluded.famount, ?3)"),
            {sign, billId, Places}};
}

void StockPosting::removeEmptyRows(db::Connection& connection)
{
    connection.execute(emptyRowsRemoval().sql);
}

db::Connection::Statement StockPosting::emptyRowsRemoval()
{
    return {QStringLiteral("DELETE FROM tblTimeStock WHERE fqty = 0 AND famount = 0"), {}};
}

QMap<qint64, StockPosting::Level> StockPosting::current(db::Connection& connection)
{
    return levels(connection, QStringLiteral("SELECT fitemid, round(fqty, ?1), round(famount, ?1) FROM tblTimeStock"), {Places});
}

double StockPosting::unitCost(db::Connection& connection, qint64 itemId)
{
    return connection.scalar(QStringLiteral("SELECT iif(fqty = 0, 0, famount / fqty) FROM tblTimeStock WHERE fitemid = ?"),
                             {itemId}).toDouble();
}

StockPosting::Taken StockPosting::taken(db::Connection& connection, const QList<qint64>& billIds, int sign)
{
    Taken result;
    const db::IdMatch bills = db::matchAny(connection, billIds);
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fitemid, round(? * total(fqty), ?) FROM icstockbillentry WHERE finterid %1 GROUP BY fitemid")
            .arg(bills.condition),
        {-sign, Places, bills.value});
    for (const QVariantList& row : rs.rows())
        result.insert(row.at(0).toLongLong(), row.at(1).toDouble());
    return result;
}

QList<StockPosting::Shortage> StockPosting::belowZero(db::Connection& connection, const Taken& taken)
{
    // Items and quantities go in as two arrays matched by position.
    QJsonArray quantities;
    for (double qty : taken)
        quantities.append(qty);
    QList<Shortage> items;
    const db::Recordset rs = connection.query(QStringLiteral(
        "SELECT s.fitemid, ifnull(c.fnumber, ''), ifnull(c.fname, ''), ifnull(c.fmodel, ''), ifnull(c.fUnit, ''),"
        " round(q.value, ?3), s.fqty"
        " FROM json_each(?1) AS i JOIN json_each(?2) AS q ON q.key = i.key"
        " JOIN tblTimeStock AS s ON s.fitemid = CAST(i.value AS INTEGER) LEFT JOIN icitem AS c ON c.fitemid = s.fitemid"
        " WHERE round(s.fqty, ?3) < 0 ORDER BY c.fnumber, s.fitemid"),
        {db::idArray(taken.keys()), QString::fromUtf8(QJsonDocument(quantities).toJson(QJsonDocument::Compact)), Places});
    for (const QVariantList& row : rs.rows())
        items << Shortage{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                          row.at(4).toString(), row.at(5).toDouble(), row.at(6).toDouble()};
    return items;
}

QList<StockPosting::Shortage> StockPosting::loweredBelowZero(db::Connection& connection, const Taken& taken)
{
    QList<Shortage> items = belowZero(connection, taken);
    items.removeIf([](const Shortage& item) { return item.billQty <= 0; });
    return items;
}

QMap<qint64, StockPosting::Level> StockPosting::rebuild(db::Connection& connection)
{
    QVariantList params;
    const QString sums = StockRebuild::sumsSql(params);
    return levels(connection, QStringLiteral("SELECT fitemid, fqty, famount FROM (%1) AS sums WHERE fqty <> 0 OR famount <> 0").arg(sums),
                  params);
}
