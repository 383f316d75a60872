#include "common/stockbooks/InitialStock.h"

#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"
#include "platform/db/server/OperatorProof.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace InitialStock {

QString isInitialRow(const QString& alias)
{
    return QStringLiteral("%1.fyear IS NULL AND coalesce(%1.ftypeid, 0) = 0").arg(alias);
}

QList<Row> load(db::Connection& connection, const QString& codePart)
{
    QString sql = QStringLiteral(
        "SELECT a.fitemid, a.fnumber, a.fname, a.fmodel, a.funit, b.fqty, b.fprice, b.famount, b.fmemory, b.fstockid "
        "FROM icitem AS a LEFT JOIN (SELECT fitemid, total(fqty) AS fqty, min(fprice) AS fprice, total(famount) AS famount, "
        "group_concat(fmemory, '') AS fmemory, max(coalesce(fstockid, 0)) AS fstockid FROM tblStockBal WHERE %1 GROUP BY fitemid) AS b ON b.fitemid = a.fitemid")
                      .arg(isInitialRow(QStringLiteral("tblStockBal")));
    QVariantList params;
    const QString part = codePart.trimmed();
    if (!part.isEmpty()) {
        sql += QStringLiteral(" WHERE a.fnumber LIKE ?") + db::LikePattern::escape();
        params << db::LikePattern::containing(part);
    }
    sql += QStringLiteral(" ORDER BY a.fnumber");
    QList<Row> rows;
    const db::Recordset rs = connection.query(sql, params);
    for (const QVariantList& r : rs.rows())
        rows << Row{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                    r.at(5).toDouble(), r.at(6).toDouble(), r.at(7).toDouble(), r.at(8).toString(), r.at(9).toLongLong()};
    return rows;
}

namespace {

void moveWarehouses(db::Connection& connection, qint64 itemId, int sign, qint64 defaultStock)
{
    if (defaultStock == 0)
        return;
    const db::Connection::Statement posting = WarehouseStock::initialPosting(itemId, sign, defaultStock);
    connection.execute(posting.sql, posting.params);
}

} // namespace

void replaceRow(db::Connection& connection, const Row& row)
{
    connection.execute(QStringLiteral("DELETE FROM tblStockBal WHERE fitemid = ? AND ") + isInitialRow(QStringLiteral("tblStockBal")),
                       {row.itemId});
    connection.execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory, fstockid) VALUES (?, ?, ?, ?, ?, ?)"),
                       {row.itemId, row.qty, row.price, row.amount, row.memo, row.warehouse == 0 ? QVariant() : QVariant(row.warehouse)});
}

namespace {

// A server set the program logged in to saves them in its function, which checks the right.
void saveThroughFunction(db::Connection& connection, const QList<Row>& rows)
{
    QJsonArray sent;
    for (const Row& row : rows)
        sent.append(QJsonObject{{QStringLiteral("item"), row.itemId}, {QStringLiteral("qty"), row.qty},
                                {QStringLiteral("price"), row.price}, {QStringLiteral("amount"), row.amount},
                                {QStringLiteral("memo"), row.memo},
                                {QStringLiteral("warehouse"), row.warehouse}});
    const db::Connection::Statement call{QStringLiteral("SELECT api.save_initial_stock(CAST(? AS jsonb))"),
                                         {QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact))}};
    db::Transaction tx(connection);
    db::OperatorProof::callAll(connection, {call});
    tx.commit();
}

} // namespace

void save(db::Connection& connection, const QList<Row>& rows, qint64 defaultStock)
{
    if (db::OperatorProof::throughFunctions(connection)) {
        saveThroughFunction(connection, rows);
        return;
    }
    const QString initial = isInitialRow(QStringLiteral("tblStockBal"));
    db::Transaction tx(connection);
    for (const Row& row : rows) {
        const db::Recordset old = connection.query(
            QStringLiteral("SELECT total(fqty), total(famount) FROM tblStockBal WHERE fitemid = ? AND ") + initial, {row.itemId});
        const double oldQty = old.rows().value(0).value(0).toDouble();
        const double oldAmount = old.rows().value(0).value(1).toDouble();
        moveWarehouses(connection, row.itemId, -1, defaultStock);
        replaceRow(connection, row);
        moveWarehouses(connection, row.itemId, 1, defaultStock);
        connection.execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?1, round(?2, ?4), round(?3, ?4)) "
                                          "ON CONFLICT (fitemid) DO UPDATE SET fqty = round(tblTimeStock.fqty + excluded.fqty, ?4), "
                                          "famount = round(tblTimeStock.famount + excluded.famount, ?4)"),
                           {row.itemId, row.qty - oldQty, row.amount - oldAmount, StockRebuild::Places});
    }
    tx.commit();
}

} // namespace InitialStock
