/*
 * Lists bill lines in date order and puts each into the receipt or issue columns by its bill kind.
 * The SQL text and its parameters grow together, so conditions with placeholders must be added in
 * the same order as their values. Totals build up while the rows are read.
 */
#include "modules/report/MovementDetail.h"

#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>

namespace movementdetail {

namespace {

struct Totals {
    double qty = 0;
    double amount = 0;
};

// The price is the total amount over the total quantity, not a mean of the line prices: 2 at 5 and
// 8 at 10 give 90 / 10 = 9. Without a quantity it stays empty.
void writeTotals(QStringList& cells, int qtyColumn, const Totals& t, int priceDecimals)
{
    if (t.qty != 0)
        cells[qtyColumn] = reportgrid::cellNumber(t.qty);
    if (t.amount != 0)
        cells[qtyColumn + 2] = reportgrid::cellNumber(t.amount);
    if (t.qty != 0)
        cells[qtyColumn + 1] = reportgrid::cellNumber(db::roundHalfEven(t.amount / t.qty, priceDecimals) + 0.0);
}

} // namespace

bool isReceiptKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 7;
}

bool isIssueKind(int kind)
{
    return kind == 3 || kind == 4 || kind == 8;
}

ReportRows read(db::Connection& connection, const Query& query)
{
    QVariantList params{query.beginDate, QDate::fromString(query.endDate, Qt::ISODate).addDays(1).toString(Qt::ISODate)};
    QString sql = QStringLiteral(
        "SELECT a.finterid, a.fdate, a.fbillno, b.fNewBillName, a.fitemidNumber, a.fitemidName, a.fmodel, a.fmemory, "
        "a.ftrantype, a.funitname, a.fqty, a.fprice, a.famount "
        "FROM vGoodsInOutDetail AS a LEFT JOIN tblMaxBillNo AS b ON a.ftrantype = b.fTypeId "
        "WHERE a.fdate >= ? AND a.fdate < ?");
    sql += query.codes.condition(QStringLiteral("a.fitemidNumber"), params);
    if (!query.exactCode.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.fitemidNumber = ?");
        params << query.exactCode.trimmed();
    }
    if (query.kinds) {
        QStringList kinds;
        for (int kind : *query.kinds)
            kinds << QString::number(kind);
        // A list that is given but empty selects nothing, unlike no list at all. The kinds are
        // integers, so they are joined into the text without parameters.
        sql += kinds.isEmpty() ? QStringLiteral(" AND 1 <> 1") : QString(QStringLiteral(" AND a.ftrantype IN (") + kinds.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    if (query.checkedOnly)
        sql += QStringLiteral(" AND a.fstatus = 1");
    sql += QStringLiteral(" ORDER BY a.fdate, a.ftrantype, a.finterid, a.fbillno, a.fitemidNumber, a.fentryid");
    ReportRows result;
    Totals in;
    Totals out;
    connection.forEachRow(sql, params, [&](const db::RowView& row) {
        QStringList cells(ColumnCount);
        // The first eight selected fields stand in the order of the columns BillId to Memo;
        // changing one means changing the other.
        for (int c = BillId; c <= Memo; ++c)
            cells[c] = row.text(c);
        const int kind = int(row.integer(8));
        // Kind 3 gives OutUnit, 12, so fields 9 to 12 land in cells 12 to 15. A kind in neither
        // group is still listed, but adds nothing to the totals.
        const int first = isReceiptKind(kind) ? InUnit : isIssueKind(kind) ? OutUnit : -1;
        if (first >= 0) {
            for (int i = 0; i < 4; ++i)
                cells[first + i] = row.text(9 + i);
            Totals& t = first == InUnit ? in : out;
            t.qty += row.number(10);
            t.amount += row.number(12);
        }
        result.rows << cells;
    });
    if (result.rows.isEmpty())
        return result;
    QStringList& total = result.appendTotal(ColumnCount, Date);
    writeTotals(total, InQty, in, query.priceDecimals);
    writeTotals(total, OutQty, out, query.priceDecimals);
    return result;
}

} // namespace movementdetail
