#include "modules/report/detail/MovementDetail.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/report/ItemLines.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/RowsAsSent.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>

namespace movementdetail {

namespace {

// Columns of the statement below.
enum Field { FBillId, FDate, FBillNo, FBillName, FCode, FName, FModel, FMemo, FKind, FUnit, FQty, FPrice, FAmount,
             FReceiptSide, FIssueSide };

struct Totals {
    double qty = 0;
    double amount = 0;
    bool costHidden = false;   // a line of it hid its cost: the total's value would give it away
};

void writeTotals(QStringList& cells, int qtyColumn, const Totals& t, int priceDecimals)
{
    if (t.qty != 0)
        cells[qtyColumn] = reportgrid::cellNumber(t.qty);
    if (t.costHidden)
        return;
    if (t.amount != 0)
        cells[qtyColumn + 2] = reportgrid::cellNumber(t.amount);
    if (t.qty != 0)
        cells[qtyColumn + 1] = reportgrid::cellNumber(db::roundHalfAway(t.amount / t.qty, priceDecimals) + 0.0);
}

// Row cells first .. last of `row`, joined by tabs, in `to` (which keeps its buffer).
void cells(const db::RowView& row, int first, int last, QByteArray& to)
{
    to.truncate(0);
    for (int c = first; c <= last; ++c) {
        if (c > first)
            to += '\t';
        row.appendUtf8(c, to);
    }
}

QString kindList(const QList<int>& kinds)
{
    QStringList texts;
    for (int kind : kinds)
        texts << QString::number(kind);
    return texts.join(QLatin1Char(','));
}

// The warehouse whose stock the receipt side of a line moved: a kind listed on both sides is a
// transfer, received by the bill's second warehouse.
QString receivingStock(const Query& query)
{
    QList<int> both;
    for (int kind : query.receiptKinds)
        if (query.issueKinds.contains(kind))
            both << kind;
    return both.isEmpty() ? QStringLiteral("h.fstockid1")
                          : QStringLiteral("iif(a.ftrantype IN (%1), h.fstockid2, h.fstockid1)").arg(kindList(both));
}

// Two columns, whether the receipt side and the issue side of a line moved the warehouses
// asked for, and the joins they read.
struct Sides {
    QString columns;
    QString joins;
};

Sides warehouseSides(const Query& query, QVariantList& params)
{
    if (!query.warehouses)
        return {QStringLiteral("1, 1"), QString()};
    const Warehouses& asked = *query.warehouses;
    const auto side = [&](const QString& stock, const QString& table) -> QString {
        QString sql = QStringLiteral("(1 = 1");
        if (asked.id) {
            sql += QStringLiteral(" AND coalesce(%1, 0) = ?").arg(stock);
            params << *asked.id;
        }
        return sql + asked.range.condition(table + QStringLiteral(".fnumber"), params) + QLatin1Char(')');
    };
    // While the set keeps all its kinds, a bill naming no warehouse moves the default one's stock.
    const auto placed = [](const QString& stock) {
        return session().allKinds() ? WarehouseStock::placeOf(stock, session().gDefaultStockId) : stock;
    };
    const QString receiving = placed(receivingStock(query));
    const QString issuing = placed(QStringLiteral("h.fstockid1"));
    // One call a statement: the values go in the order of the text.
    const QString receiptSide = side(receiving, QStringLiteral("rs"));
    const QString issueSide = side(issuing, QStringLiteral("bs"));
    Sides sides;
    sides.columns = receiptSide + QStringLiteral(", ") + issueSide;
    sides.joins = QStringLiteral(" JOIN icstockbill AS h ON h.finterid = a.finterid LEFT JOIN tblStock AS rs ON rs.fitemid = %1 "
                                 "LEFT JOIN tblStock AS bs ON bs.fitemid = %2")
                      .arg(receiving, issuing);
    return sides;
}

// The lines dated from `from` up to (not including) `until`.
QString statement(const Query& query, const QString& from, const QString& until, QVariantList& params)
{
    const Sides sides = warehouseSides(query, params);
    params << from << until;
    QString sql = QStringLiteral(
        "SELECT a.finterid, a.fdate, a.fbillno, b.fNewBillName, a.fitemidNumber, a.fitemidName, a.fmodel, a.fmemory, "
        "a.ftrantype, a.funitname, a.fqty, a.fprice, a.famount, %1 "
        "FROM vGoodsInOutDetail AS a LEFT JOIN tblMaxBillNo AS b ON a.ftrantype = b.fTypeId%2 "
        "WHERE a.fdate >= ? AND a.fdate < ?").arg(sides.columns, sides.joins);
    sql += query.codes.condition(QStringLiteral("a.fitemidNumber"), params);
    if (!query.exactCode.trimmed().isEmpty())
        sql += itemlines::numberCondition(QStringLiteral("a"), query.exactCode.trimmed(), params);
    if (query.kinds)
        sql += query.kinds->isEmpty() ? QStringLiteral(" AND 1 <> 1")
                                      : QStringLiteral(" AND a.ftrantype IN (%1)").arg(kindList(*query.kinds));
    sql += query.bills.condition(QStringLiteral("a.finterid"), QStringLiteral("a.fstatus"), params);
    return sql + QStringLiteral(" ORDER BY a.fdate, a.ftrantype, a.finterid, a.fbillno, a.fitemidNumber, a.fentryid");
}

// The query's dates cut at the start of every `months` months of the year (the engine's
// monthsPerDatedRead): a part's lines come in date order, each handed over as the engine sends
// it (forEachRowAsSent), so none waits in memory beyond the rows the report keeps.
QList<QPair<QString, QString>> parts(const Query& query, int months)
{
    const QDate begin = QDate::fromString(query.beginDate, Qt::ISODate);
    const QString until = QDate::fromString(query.endDate, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    if (!begin.isValid() || until.isEmpty())
        return {{query.beginDate, until}};
    QList<QPair<QString, QString>> cuts;
    QString from = query.beginDate;
    for (QDate next = QDate(begin.year(), 1, 1).addMonths(((begin.month() - 1) / months + 1) * months);
         next.toString(Qt::ISODate) < until; next = next.addMonths(months)) {
        const QString cut = next.toString(Qt::ISODate);
        cuts.append({from, cut});
        from = cut;
    }
    cuts.append({from, until});
    return cuts;
}

} // namespace

void read(db::Connection& connection, const Query& query, const RowSink& sink)
{
    Totals in;
    Totals out;
    qint64 rows = 0;
    QByteArray bill;
    QByteArray goods;
    QByteArray line;
    QByteArray group;
    const QByteArray emptyGroup("\t\t\t\t");
    const bool withCost = session().seesCost();
    const auto onRow = [&](const db::RowView& row) {
        cells(row, FBillId, FBillName, bill);
        cells(row, FCode, FModel, goods);
        line.truncate(0);   // keeps its buffer for the next row
        row.appendUtf8(FMemo, line);
        line += '\t';
        const qsizetype memoEnd = line.size();
        const int kind = int(row.integer(FKind));
        const bool receiptKind = query.receiptKinds.contains(kind);
        const bool issueKind = query.issueKinds.contains(kind);
        const bool receipt = receiptKind && row.integer(FReceiptSide) != 0;
        const bool issue = issueKind && row.integer(FIssueSide) != 0;
        if (!receiptKind && !issueKind && row.integer(FIssueSide) != 0) {
            ++rows;
            sink.dataRow(bill, goods, line);
            return;
        }
        if (!receipt && !issue)
            return;
        // The price and amount of a kind whose price is the goods' cost only for whoever may see costs.
        const BillKind* billKind = billkinds::find(kind);
        const bool costHidden = !withCost && (!billKind || billKind->costWorkedOut());
        group.truncate(0);
        for (int c = FUnit; c <= FAmount; ++c) {
            if (c < FPrice || !costHidden)
                row.appendUtf8(c, group);
            if (c != FAmount)
                group += '\t';
        }
        const double qty = row.number(FQty);
        const double amount = row.number(FAmount);
        if (receipt) {
            in.qty += qty;
            in.amount += amount;
            in.costHidden |= costHidden;
            ++rows;
            line.append(group).append(emptyGroup);
            sink.dataRow(bill, goods, line);
        }
        if (issue) {
            out.qty += qty;
            out.amount += amount;
            out.costHidden |= costHidden;
            ++rows;
            line.truncate(memoEnd);
            line.append(emptyGroup).append(group);
            sink.dataRow(bill, goods, line);
        }
    };
    for (const auto& [from, until] : parts(query, connection.monthsPerDatedRead())) {
        QVariantList params;
        const QString sql = statement(query, from, until, params);
        db::forEachRowAsSent(connection, sql, params, onRow);
    }
    if (rows == 0)
        return;
    QStringList total(ColumnCount);
    total[Date] = reportgrid::TotalLabel;
    writeTotals(total, InQty, in, query.priceDecimals);
    writeTotals(total, OutQty, out, query.priceDecimals);
    sink.totalRow(total);
}

ReportRows read(db::Connection& connection, const Query& query)
{
    ReportRows result;
    RowSink sink;
    sink.dataRow = [&result](QByteArrayView bill, QByteArrayView goods, QByteArrayView line) {
        QStringList cells = QString::fromUtf8(bill).split(QLatin1Char('\t')) + QString::fromUtf8(goods).split(QLatin1Char('\t'))
                            + QString::fromUtf8(line).split(QLatin1Char('\t'));
        cells.resize(ColumnCount);
        result.rows << cells;
    };
    sink.totalRow = [&result](const QStringList& total) {
        result.rows << total;
        result.hasTotal = true;
    };
    read(connection, query, sink);
    return result;
}

} // namespace movementdetail
