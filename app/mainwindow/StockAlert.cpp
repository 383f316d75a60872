/*
 * Finds goods outside their limits in two steps over one shared join. The first read selects ids
 * alone by comparing stock with the limits; the second fetches full rows for a few given ids and
 * works out by how much each is off. It selects by id only and does not test the limits again.
 */
#include "app/mainwindow/StockAlert.h"

#include "platform/db/Connection.h"
#include "platform/db/IdMatch.h"
#include "platform/db/Recordset.h"

namespace {

// The left join keeps items that have no stock row, and ifnull counts them as 0: with a minimum of
// 5 such an item is listed, 5 short.
const QString kFrom = QStringLiteral(" FROM icitem AS a LEFT JOIN tblTimeStock AS b ON a.fitemid = b.fitemid");

} // namespace

db::Connection::Statement stockAlertIdsRead()
{
    // NULL limits compare as unknown, so they never select an item.
    return {QStringLiteral("SELECT a.fitemid") + kFrom
                + QStringLiteral(" WHERE ifnull(b.fqty, 0) > a.fMaxQty OR ifnull(b.fqty, 0) < a.fMinQty ORDER BY a.fitemid"),
            {}};
}

QList<qint64> stockAlertIdsFrom(const db::Recordset& rows)
{
    QList<qint64> ids;
    ids.reserve(rows.recordCount());
    for (const QVariantList& row : rows.rows())
        ids << row.at(0).toLongLong();
    return ids;
}

QList<qint64> stockAlertIds(db::Connection& connection)
{
    // The ids come in one answer: a server's cursor would cost an exchange for each of its steps.
    const db::Connection::Statement read = stockAlertIdsRead();
    return stockAlertIdsFrom(connection.query(read.sql, read.params));
}

QHash<qint64, StockAlertRow> loadStockAlert(db::Connection& connection, const QList<qint64>& ids)
{
    QHash<qint64, StockAlertRow> rows;
    const db::IdMatch match = db::matchAny(connection, ids);
    // A page of rows comes in one answer.
    connection.forEachRowAtOnce(
        QStringLiteral("SELECT a.fitemid, a.fnumber, a.fname, a.fmodel, a.funit, a.fMinQty, a.fMaxQty, ifnull(b.fqty, 0)")
            + kFrom + QStringLiteral(" WHERE a.fitemid ") + match.condition,
        {match.value}, [&rows](const db::RowView& r) {
            StockAlertRow row;
            row.number = r.text(1);
            row.name = r.text(2);
            row.model = r.text(3);
            row.unit = r.text(4);
            row.minQty = r.number(5);
            row.maxQty = r.number(6);
            row.quantity = r.number(7);
            // A missing maximum reads as 0, so without the null test an item with 3 in stock and
            // no maximum would show an excess of 3. With a maximum of 10 and 12 in stock the
            // excess is 2.
            if (!r.isNull(6) && row.quantity > row.maxQty)
                row.excess = row.quantity - row.maxQty;
            else
                row.shortage = row.minQty - row.quantity;
            rows.insert(r.integer(0), row);
        });
    return rows;
}
