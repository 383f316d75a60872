/*
 * Reads and rewrites the opening balance rows of tblStockBal. A save groups the given rows by
 * item, merges them to one a warehouse at a common unit cost, and offers the result in two forms:
 * program SQL that works item by item, and one JSON call to a server function. The program SQL
 * keeps the initial rows, the totals in tblTimeStock and, with a default warehouse, the quantities
 * per warehouse in step. It therefore has to take the old figures out before the old rows are
 * deleted.
 */
#include "common/stockbooks/InitialStock.h"

#include "common/SetWrites.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"
#include "platform/db/SqlFunctions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace InitialStock {

QString isInitialRow(const QString& alias)
{
    // A NULL kind counts as 0. The text has no brackets around it and no placeholders, so it can
    // follow an AND without shifting the caller's parameters.
    return QStringLiteral("%1.fyear IS NULL AND coalesce(%1.ftypeid, 0) = 0").arg(alias);
}

QList<Row> load(db::Connection& connection, const QString& codePart, bool perWarehouse)
{
    // The summed form joins the memos with no separator and shows the lowest price and the highest
    // warehouse id of the item's rows. Its constant n only gives both forms the column the outer
    // ORDER BY names.
    const QString initialRows = perWarehouse
        ? QStringLiteral("SELECT fitemid, fqty, fprice, famount, fmemory, coalesce(fstockid, 0) AS fstockid, rowid AS n "
                         "FROM tblStockBal WHERE %1")
        : QStringLiteral("SELECT fitemid, total(fqty) AS fqty, min(fprice) AS fprice, total(famount) AS famount, "
                         "group_concat(fmemory, '') AS fmemory, max(coalesce(fstockid, 0)) AS fstockid, 0 AS n "
                         "FROM tblStockBal WHERE %1 GROUP BY fitemid");
    QString sql = QStringLiteral(
        "SELECT a.fitemid, a.fnumber, a.fname, a.fmodel, a.funit, b.fqty, b.fprice, b.famount, b.fmemory, b.fstockid "
        "FROM icitem AS a LEFT JOIN (%1) AS b ON b.fitemid = a.fitemid")
                      .arg(initialRows.arg(isInitialRow(QStringLiteral("tblStockBal"))));
    QVariantList params;
    const QString part = codePart.trimmed();
    if (!part.isEmpty()) {
        sql += QStringLiteral(" WHERE a.fnumber LIKE ?") + db::LikePattern::escape();
        params << db::LikePattern::containing(part);
    }
    sql += QStringLiteral(" ORDER BY a.fnumber, a.fitemid, b.n");
    QList<Row> rows;
    const db::Recordset rs = connection.query(sql, params);
    // An item without an initial row comes out of the LEFT JOIN with NULLs, which turn into zeros
    // and empty text here.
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
    // The posting is given no quantities, so save runs it with -1 while the old rows still stand
    // and with 1 once the new ones are in.
    const db::Connection::Statement posting = WarehouseStock::initialPosting(itemId, sign, defaultStock);
    connection.execute(posting.sql, posting.params);
}

void insertRow(db::Connection& connection, const Row& row)
{
    // Warehouse 0 is stored as NULL; load turns it back into 0.
    connection.execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory, fstockid) VALUES (?, ?, ?, ?, ?, ?)"),
                       {row.itemId, row.qty, row.price, row.amount, row.memo, row.warehouse == 0 ? QVariant() : QVariant(row.warehouse)});
}

void deleteRows(db::Connection& connection, qint64 itemId)
{
    connection.execute(QStringLiteral("DELETE FROM tblStockBal WHERE fitemid = ? AND ") + isInitialRow(QStringLiteral("tblStockBal")),
                       {itemId});
}

// One item's rows, one a warehouse in the order first named, each at the item's unit cost.
QList<Row> placed(const QList<Row>& itemRows)
{
    QList<Row> result;
    double qty = 0;
    double amount = 0;
    for (const Row& row : itemRows) {
        // Totals are taken before any row is dropped, so value on a row of no units survives: 10
        // units at 100 and 0 units at 5 end as one row of 10 units at 105.
        qty += row.qty;
        amount += row.amount;
        auto same = std::find_if(result.begin(), result.end(), [&row](const Row& r) { return r.warehouse == row.warehouse; });
        if (same == result.end()) {
            result << row;
        } else {
            // The amount is not added here because every path below sets it from the item's
            // totals.
            same->qty += row.qty;
            same->memo += row.memo;
        }
    }
    result.removeIf([](const Row& r) { return r.qty == 0; });
    // With one row left, or none, the item still gets a row, so save can rely on first(). It
    // carries the totals and keeps the price it was given.
    if (result.size() < 2) {
        Row only = result.value(0, itemRows.first());
        only.qty = qty;
        only.amount = amount;
        return {only};
    }
    // Quantities can cancel out across warehouses, as 5 and -5 do. The unit cost is then 0 and the
    // whole amount lands on the largest row below.
    const double unitCost = qty != 0 ? amount / qty : 0.0;
    auto largest = result.begin();
    double given = 0;
    for (auto it = result.begin(); it != result.end(); ++it) {
        it->price = unitCost;
        it->amount = db::roundHalfAway(it->qty * unitCost, 2);
        given += it->amount;
        if (std::abs(it->qty) > std::abs(largest->qty))
            largest = it;
    }
    // Three warehouses of 1 unit each worth 10 in all get 3.33 each, 9.99 together; the first,
    // which wins ties, becomes 3.34.
    largest->amount = db::roundHalfAway(largest->amount + amount - given, 2);
    return result;
}

} // namespace

void replaceRow(db::Connection& connection, const Row& row)
{
    // The row is stored as given, without the merging and repricing that placed does.
    deleteRows(connection, row.itemId);
    insertRow(connection, row);
}

namespace {

// A server set the program logged in to saves them in its function, which checks the right.
db::Connection::Statement saving(const QList<Row>& rows)
{
    // All rows travel in one call, bound as text and cast to jsonb. No warehouse is sent as 0, not
    // as the NULL insertRow writes.
    QJsonArray sent;
    for (const Row& row : rows)
        sent.append(QJsonObject{{QStringLiteral("item"), row.itemId}, {QStringLiteral("qty"), row.qty},
                                {QStringLiteral("price"), row.price}, {QStringLiteral("amount"), row.amount},
                                {QStringLiteral("memo"), row.memo},
                                {QStringLiteral("warehouse"), row.warehouse}});
    return {QStringLiteral("SELECT api.save_initial_stock(CAST(? AS jsonb))"),
            {QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact))}};
}

// Each item once, in the order first given, with the rows it is to keep.
QList<QList<Row>> byItem(const QList<Row>& rows)
{
    // The hash has no order of its own, so this list keeps the items in the order given.
    QList<qint64> items;
    QHash<qint64, QList<Row>> given;
    for (const Row& row : rows) {
        if (!given.contains(row.itemId))
            items << row.itemId;
        given[row.itemId] << row;
    }
    QList<QList<Row>> result;
    for (qint64 item : items)
        result << placed(given.value(item));
    return result;
}

} // namespace

void save(db::Connection& connection, const QList<Row>& rows, qint64 defaultStock)
{
    // Both forms of the save are built from these merged rows, so they store the same figures.
    const QList<QList<Row>> items = byItem(rows);
    QList<Row> kept;
    for (const QList<Row>& itemRows : items)
        kept << itemRows;
    const QString initial = isInitialRow(QStringLiteral("tblStockBal"));
    const auto programSql = [&] {
        for (const QList<Row>& itemRows : items) {
            const qint64 item = itemRows.first().itemId;
            // This must be read before deleteRows. total() gives 0 rather than NULL when the item
            // had no initial row, so its whole new stock then counts as the change.
            const db::Recordset old = connection.query(
                QStringLiteral("SELECT total(fqty), total(famount) FROM tblStockBal WHERE fitemid = ? AND ") + initial, {item});
            const double oldQty = old.rows().value(0).value(0).toDouble();
            const double oldAmount = old.rows().value(0).value(1).toDouble();
            moveWarehouses(connection, item, -1, defaultStock);
            deleteRows(connection, item);
            double qty = 0;
            double amount = 0;
            for (const Row& row : itemRows) {
                insertRow(connection, row);
                qty += row.qty;
                amount += row.amount;
            }
            moveWarehouses(connection, item, 1, defaultStock);
            // Only the difference is posted, which leaves what bills have moved intact: going from
            // 10 units at 100 to 12 at 120 adds 2 and 20. An item with no row yet starts at the
            // difference.
            connection.execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?1, round(?2, ?4), round(?3, ?4)) "
                                              "ON CONFLICT (fitemid) DO UPDATE SET fqty = round(tblTimeStock.fqty + excluded.fqty, ?4), "
                                              "famount = round(tblTimeStock.famount + excluded.famount, ?4)"),
                               {item, qty - oldQty, amount - oldAmount, StockRebuild::Places});
        }
    };
    SetWrites::of(connection).send(connection, {programSql, {saving(kept)}});
}

} // namespace InitialStock
