#include "app/mainwindow/StockAlert.h"

#include "platform/db/Connection.h"

QList<StockAlertRow> loadStockAlert(db::Connection& connection)
{
    // NULL limits compare as unknown, so they never select an item.
    const db::Recordset rs = connection.query(QStringLiteral(
        "SELECT a.fnumber, a.fname, a.fmodel, a.funit, a.fMinQty, a.fMaxQty,"
        " ifnull(b.fqty, 0) AS fTimeQty"
        " FROM icitem AS a LEFT JOIN tblTimeStock AS b ON a.fitemid = b.fitemid"
        " WHERE ifnull(b.fqty, 0) > a.fMaxQty OR ifnull(b.fqty, 0) < a.fMinQty"
        " ORDER BY a.fitemid"));
    QList<StockAlertRow> rows;
    for (const QVariantList& r : rs.rows()) {
        StockAlertRow row;
        row.number = r.at(0).toString();
        row.name = r.at(1).toString();
        row.model = r.at(2).toString();
        row.unit = r.at(3).toString();
        row.minQty = r.at(4).toDouble();
        row.maxQty = r.at(5).toDouble();
        row.quantity = r.at(6).toDouble();
        const bool overMax = !r.at(5).isNull() && row.quantity > row.maxQty;
        if (overMax)
            row.excess = row.quantity - row.maxQty;
        else
            row.shortage = row.minQty - row.quantity;
        rows << row;
    }
    return rows;
}
