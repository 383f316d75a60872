#include "modules/report/detail/StockLedger.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/stockbooks/OpeningRule.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/PragmaScope.h"
#include "platform/db/SqlFunctions.h"

namespace stockledger {

namespace {

const QString OpeningCaption = QStringLiteral("期初余额");
const QString TotalCaption = QStringLiteral("本期合计");

// The ledger lists what the opening counts: the kinds that move the current stock (with
// `sign`, those that move it that way), so that one range's closing is the next one's opening.
QList<int> stockKinds(int sign = 0)
{
    QList<int> kinds;
    for (const OpeningRule::LineSource& source : OpeningRule::currentStockSources(session().allKinds()))
        if (sign == 0 || source.sign == sign)
            kinds << source.kinds;
    return kinds;
}

QString dayAfter(const QDate& date)
{
    return date.addDays(1).toString(Qt::ISODate);
}

// Running sums keep what float addition leaves over, as the stored values were; their text
// drops the last bits so that a balance back at nothing reads as 0.
QString figure(double value)
{
    return reportgrid::cellNumber(db::roundHalfAway(value, 9) + 0.0);
}

struct Figures {
    double qty = 0;
    double amount = 0;
    bool costHidden = false;   // its value is cost the operator may not see
};

// Writes quantity, price and amount from `column` on; 0 stays empty, a price needs both; a
// hidden cost leaves the quantity alone.
void writeFigures(QStringList& cells, int column, const Figures& f, int priceDecimals)
{
    const QString qty = figure(f.qty);
    const QString amount = figure(f.amount);
    const QLatin1String zero("0");
    cells[column] = qty == zero ? QString() : qty;
    if (f.costHidden)
        return;
    cells[column + 2] = amount == zero ? QString() : amount;
    if (qty != zero && amount != zero)
        cells[column + 1] = reportgrid::cellNumber(db::roundHalfAway(f.amount / f.qty, priceDecimals) + 0.0);
}

QStringList rowOf(qint64 itemId, const QString& date, const QString& kind, const QString& unit)
{
    QStringList cells(ColumnCount);
    cells[BillId] = cells[Period] = QStringLiteral("0");
    cells[ItemId] = QString::number(itemId);
    cells[YearPeriod] = QStringLiteral("0,0");
    cells[Date] = date;
    cells[Kind] = kind;
    cells[Unit] = unit;
    return cells;
}

Item readItem(db::Connection& connection, qint64 itemId)
{
    Item item;
    connection.forEachRow(QStringLiteral("SELECT fnumber, fname, fmodel, funit FROM icitem WHERE fitemid = ?"), {itemId},
                          [&item](const db::RowView& row) {
                              item = Item{true, row.text(0), row.text(1), row.text(2), row.text(3)};
                          });
    return item;
}

Figures opening(db::Connection& connection, qint64 itemId, const QDate& begin)
{
    QList<OpeningRule::LineSource> sources = OpeningRule::currentStockSources(session().allKinds());
    for (OpeningRule::LineSource& source : sources)
        source.to = begin.addDays(-1);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT total(m.fqty), total(m.famount) FROM (%1) AS m")
                            .arg(OpeningRule::itemMovementsSql(sources, itemId, params));
    Figures f;
    connection.forEachRow(sql, params, [&f](const db::RowView& row) { f = Figures{row.number(0), row.number(1)}; });
    return f;
}

} // namespace

QList<qint64> items(db::Connection& connection, const ItemQuery& query)
{
    QString sql = QStringLiteral("SELECT fitemid FROM icitem WHERE 1 = 1");
    QVariantList params;
    if (!query.from.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND fnumber >= ?");
        params << query.from.trimmed();
    }
    if (!query.to.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND fnumber <= ?");
        params << query.to.trimmed();
    }
    if (query.movedOnly) {
        sql += QStringLiteral(" AND fitemid IN (SELECT e.fitemid FROM icstockbill AS h "
                              "JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                              "WHERE h.fdate >= ? AND h.fdate < ? AND h.ftrantype IN (%1) AND h.fcancellation = 0)")
                   .arg(OpeningRule::kindList(stockKinds()));
        params << query.begin.toString(Qt::ISODate) << dayAfter(query.end);
    }
    sql += QStringLiteral(" ORDER BY fnumber, fitemid");
    QList<qint64> ids;
    connection.forEachRow(sql, params, [&ids](const db::RowView& row) { ids << row.integer(0); });
    return ids;
}

Ledger build(db::Connection& connection, qint64 itemId, const QDate& begin, const QDate& end, int priceDecimals)
{
    // One item's lines and their bills are a few hundred pages scattered over the file. Read
    // through the memory map, each costs a page fault on its first touch after the connection
    // opens, far more than reading it; long scans keep the map.
    const db::PragmaScope directReads(connection, QStringLiteral("mmap_size"), 0);
    Ledger ledger;
    ledger.item = readItem(connection, itemId);
    const QString unit = ledger.item.unit;
    // The balance is valued at cost; a line's own value is cost where its kind works it out.
    const bool withCost = session().seesCost();
    Figures balance = opening(connection, itemId, begin);
    balance.costHidden = !withCost;
    QStringList first = rowOf(itemId, begin.toString(Qt::ISODate), OpeningCaption, unit);
    writeFigures(first, BalanceQty, balance, priceDecimals);
    ledger.rows << first;

    Figures in;
    Figures out;
    const QString sql = QStringLiteral(
        "SELECT h.finterid, h.fdate, ifnull(k.fNewBillName, ''), h.ftrantype, "
        "ifnull(CASE h.ftrantype WHEN 1 THEN s.fname WHEN 4 THEN o.fname ELSE d.fname END, ''), "
        "h.fbillno, e.fqty, e.famount, e.fMemory "
        "FROM icstockbillentry AS e CROSS JOIN icstockbill AS h ON h.finterid = e.finterid "
        "LEFT JOIN tblMaxBillNo AS k ON k.fTypeId = h.ftrantype "
        "LEFT JOIN tblSupply AS s ON s.fitemid = h.fsupplyid "
        "LEFT JOIN tblOrganization AS o ON o.fitemid = h.fcustomerid "
        "LEFT JOIN tblDepartment AS d ON d.fitemid = h.fdeptid "
        "WHERE e.fitemid = ? AND h.fcancellation = 0 AND h.ftrantype IN (%1) AND h.fdate >= ? AND h.fdate < ? "
        "ORDER BY h.fdate, h.ftrantype, h.fbillno, h.finterid, e.fentryid").arg(OpeningRule::kindList(stockKinds()));
    const QList<int> receipts = stockKinds(1);
    connection.forEachRow(sql, {itemId, begin.toString(Qt::ISODate), dayAfter(end)}, [&](const db::RowView& row) {
        QStringList cells = rowOf(itemId, row.text(1), row.text(2), unit);
        cells[BillId] = row.text(0);
        cells[Summary] = row.text(4);
        cells[BillNo] = row.text(5);
        cells[Memo] = row.text(8);
        const int kind = int(row.integer(3));
        const bool costHidden = !withCost && billkinds::of(kind).costWorkedOut();
        const Figures line{row.number(6), row.number(7), costHidden};
        const bool receipt = receipts.contains(kind);
        Figures& side = receipt ? in : out;
        side.qty += line.qty;
        side.amount += line.amount;
        side.costHidden |= costHidden;
        const double sign = receipt ? 1 : -1;
        balance.qty += sign * line.qty;
        balance.amount += sign * line.amount;
        writeFigures(cells, receipt ? InQty : OutQty, line, priceDecimals);
        writeFigures(cells, BalanceQty, balance, priceDecimals);
        ledger.rows << cells;
    });

    QStringList last = rowOf(itemId, end.toString(Qt::ISODate), TotalCaption, unit);
    writeFigures(last, InQty, in, priceDecimals);
    writeFigures(last, OutQty, out, priceDecimals);
    writeFigures(last, BalanceQty, balance, priceDecimals);
    ledger.rows << last;
    return ledger;
}

} // namespace stockledger
