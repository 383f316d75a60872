/*
 * Builds one SQL statement that unions stock balances with bill lines, each tagged as opening,
 * receipt or issue, sums it per item or per warehouse and item, and turns the groups into grid
 * cells. balances() takes the union from movements(), which assembles it with lines(); rows() then
 * filters the groups, places their figures through columnOf() and adds the total. The SQL uses
 * positional parameters, so each piece of text must append its values in the order the pieces are
 * joined. drillLines() draws on the same receiptKinds() and issueKinds() as movements(), which
 * keeps the detail in step with the figures.
 */
#include "modules/report/inoutbalance/InOutBalance.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/WarehouseStock.h"
#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QStringList>

namespace inoutbalance {

namespace {

constexpr int OpeningType = 1;
constexpr int ReceiptType = 2;
constexpr int IssueType = 3;
constexpr int TransferKind = 9;
constexpr int CountKind = 5;

// The warehouse of a bill or balance column: a set that keeps all its kinds counts what names
// none in its default warehouse.
QString warehouse(const QString& column)
{
    return session().allKinds() ? WarehouseStock::placeOf(column, session().gDefaultStockId) : column;
}

// Lines of bills of `kinds` as (fitemid, fstockid, funitid, fqty, ftype); `before` takes the
// bills before the range, else those within it.
QString lines(const QString& stockColumn, const QString& sign, int type, const QList<int>& kinds, bool before,
              const Query& query, QVariantList& params)
{
    // The sign lands directly before e.fqty: a minus makes the line count as a negative quantity,
    // an empty sign keeps it as recorded.
    QString sql = QStringLiteral(
        "SELECT e.fitemid, %1, e.funitid, %2e.fqty, %3 FROM icstockbill AS h JOIN icstockbillentry AS e "
        "ON e.finterid = h.finterid WHERE h.fcancellation = 0 AND h.ftrantype IN (%4)")
        .arg(warehouse(QStringLiteral("h.") + stockColumn), sign).arg(type).arg(OpeningRule::kindList(kinds));
    // The two branches meet at the begin date without overlapping, so a bill falls into the
    // opening or into the range, not into both.
    if (before) {
        sql += QStringLiteral(" AND h.fdate < ?");
        params << query.begin.toString(Qt::ISODate);
    } else {
        // Dates may carry a time of day: the whole end day is inside.
        sql += QStringLiteral(" AND h.fdate >= ? AND h.fdate < ?");
        // An end on the 31st binds the 1st of the next month as an exclusive bound, so a bill at
        // 15:00 on the 31st still counts.
        params << query.begin.toString(Qt::ISODate) << query.end.addDays(1).toString(Qt::ISODate);
    }
    return sql;
}

// The first SELECT names the union's columns, which balances() reads as m.fitemid, m.fstockid and
// so on; the other parts must deliver the same five columns in the same order.
QString movements(const Query& query, QVariantList& params)
{
    const QString stock1 = QStringLiteral("fstockid1");
    const QString stock2 = QStringLiteral("fstockid2");
    const QString minus = QStringLiteral("-");
    // The opening is the stock at the start, stock counts included whether or not the range
    // lists them.
    QStringList parts{
        QStringLiteral("SELECT bal.fitemid AS fitemid, %1 AS fstockid, bal.funitid AS funitid, bal.fqty AS fqty, "
                       "%2 AS ftype FROM tblStockBal AS bal WHERE ")
            .arg(warehouse(QStringLiteral("bal.fstockid")))
            .arg(OpeningType) + OpeningRule::countedBalance(QStringLiteral("bal")),
    };
    // A source with a negative sign is subtracted: 10 received and 4 issued before the range add 6
    // to the opening.
    for (const OpeningRule::LineSource& source : OpeningRule::currentStockSources(session().allKinds()))
        parts << lines(stock1, source.sign < 0 ? minus : QString(), OpeningType, source.kinds, true, query, params);
    // Issues go in without a minus because balances() subtracts them for the closing. The operands
    // of << are evaluated left to right, which keeps params in the order of the joined text.
    parts << lines(stock1, QString(), ReceiptType, receiptKinds(query.includeCounts), false, query, params)
          << lines(stock1, QString(), IssueType, issueKinds(), false, query, params);
    // A transfer of 5 before the range adds 5 to the opening at fstockid2 and takes 5 at
    // fstockid1. Within the range it is a receipt of 5 and an issue of 5, so summed over both
    // warehouses it raises both figures and leaves the closing alone.
    if (query.includeTransfers) {
        parts << lines(stock2, QString(), OpeningType, {TransferKind}, true, query, params)
              << lines(stock1, minus, OpeningType, {TransferKind}, true, query, params)
              << lines(stock2, QString(), ReceiptType, {TransferKind}, false, query, params)
              << lines(stock1, QString(), IssueType, {TransferKind}, false, query, params);
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

double rounded(double value, int decimals)
{
    // Adding 0.0 turns a negative zero, as rounding -0.001 to two decimals can give, into a plain
    // zero.
    return db::roundHalfAway(value, decimals) + 0.0;
}

QString figure(double value)
{
    return value == 0 ? QString() : reportgrid::cellNumber(value);
}

QString limit(const QVariant& value)
{
    // A missing limit and a limit of zero both show as an empty cell.
    return value.isValid() ? figure(value.toDouble()) : QString();
}

} // namespace

int columnOf(Field field, bool byWarehouse)
{
    // Without the warehouse column, Code moves from 3 to 2 and Opening from 6 to 5, while Key and
    // Date stay put. Stock and StockKey have no column in that mode and must not be asked for:
    // Stock would land on Date.
    return byWarehouse || field < Stock ? int(field) : int(field) - 1;
}

int columnCount(bool byWarehouse)
{
    // Gives 14 columns per warehouse and 12 otherwise.
    return columnOf(byWarehouse ? StockKey : MaxQty, byWarehouse) + 1;
}

QList<int> receiptKinds(bool includeCounts)
{
    QList<int> kinds = billkinds::countedKinds(1, session().allKinds());
    // This affects the range alone, since movements() keeps counts in the opening. A count left
    // out here is missing from this closing but enters the opening of a later range.
    if (!includeCounts)
        kinds.removeAll(CountKind);
    return kinds;
}

QList<int> issueKinds()
{
    return billkinds::countedKinds(-1, session().allKinds());
}

movementdetail::Query drillLines(const Query& query, const QString& stockKey)
{
    movementdetail::Query lines;
    lines.beginDate = query.begin.toString(Qt::ISODate);
    lines.endDate = query.end.toString(Qt::ISODate);
    lines.receiptKinds = receiptKinds(query.includeCounts);
    lines.issueKinds = issueKinds();
    if (query.includeTransfers) {
        lines.receiptKinds << TransferKind;
        lines.issueKinds << TransferKind;
    }
    lines.kinds = lines.receiptKinds + lines.issueKinds;
    // Engages the optional whenever byWarehouse is set, which the assignment of the id below
    // depends on.
    if (query.byWarehouse || !query.warehouses.from.isEmpty() || !query.warehouses.to.isEmpty())
        lines.warehouses = movementdetail::Warehouses{std::nullopt, query.warehouses};
    if (query.byWarehouse)
        lines.warehouses->id = stockKey.toLongLong();
    return lines;
}

QList<Balance> balances(db::Connection& connection, const Query& query)
{
    QVariantList params;
    // Must come before the conditions append their values, because the union stands ahead of the
    // WHERE clause in the text.
    const QString union_ = movements(query, params);
    // A line whose unit, or whose item's default unit, has no factor counts as recorded.
    const QString qty = query.convertUnits ? QStringLiteral("m.fqty * coalesce(du.fxs * 1.0 / lu.fxs, 1)")
                                           : QStringLiteral("m.fqty");
    const QString unit = query.convertUnits ? QStringLiteral("coalesce(nullif(du.fname, ''), i.funit, '')")
                                            : QStringLiteral("coalesce(i.funit, '')");
    // Chained arg() calls fill the lowest number still open, so their order has to follow the
    // numbering. The last call fills %6 and %7 together.
    QString sql = QStringLiteral(
        "SELECT %7, coalesce(i.fnumber, ''), coalesce(i.fname, ''), coalesce(i.fmodel, ''), %1, "
        "i.fMinQty, i.fMaxQty, total(iif(m.ftype = %3, %2, 0)), total(iif(m.ftype = %4, %2, 0)), "
        "total(iif(m.ftype = %5, %2, 0)), coalesce(t.fislock, 0) "
        "FROM (%6) AS m "
        "LEFT JOIN icitem AS i ON i.fitemid = m.fitemid LEFT JOIN tblItem AS t ON t.fitemid = m.fitemid "
        "LEFT JOIN tblStock AS s ON s.fitemid = m.fstockid ")
        .arg(unit, qty).arg(OpeningType).arg(ReceiptType).arg(IssueType)
        .arg(union_, query.byWarehouse ? QStringLiteral("coalesce(m.fstockid, 0), coalesce(s.fname, '')") : QStringLiteral("0, ''"));
    // lu is the unit of the line and du the default unit of the item; the quantity expression
    // needs both. With a factor of 12 for du and 1 for lu, a line of 2 counts as 24. The 1.0 in
    // that expression keeps whole-number factors from being divided as integers.
    if (query.convertUnits)
        sql += QStringLiteral("LEFT JOIN tblMeasureUnit AS lu ON lu.fitemid = m.funitid "
                              "LEFT JOIN tblMeasureUnit AS du ON du.fitemid = i.funitid ");
    // Each condition appends its values: one statement each keeps them in the order of the text.
    sql += QStringLiteral("WHERE 1 = 1") + query.goods.condition(QStringLiteral("i.fnumber"), params);
    // The range is tested against the warehouse of each movement, so a transfer with one end
    // outside it counts only at the end inside.
    sql += query.warehouses.condition(QStringLiteral("s.fnumber"), params);
    // The joined rows' keys let the server take their columns as read once per group. Stock
    // outside any warehouse leads, as a file sorts a missing code.
    const QString joined = query.convertUnits ? QStringLiteral(", i.fitemid, t.fitemid, du.fitemid")
                                              : QStringLiteral(", i.fitemid, t.fitemid");
    sql += query.byWarehouse
        ? QStringLiteral(" GROUP BY coalesce(m.fstockid, 0), m.fitemid, s.fitemid%1 ORDER BY s.fnumber NULLS FIRST, i.fnumber, m.fitemid").arg(joined)
        : QStringLiteral(" GROUP BY m.fitemid%1 ORDER BY i.fnumber, m.fitemid").arg(joined);
    QList<Balance> list;
    const int q = query.quantityDecimals;
    // The indexes follow the SELECT list. Both forms of %7 supply two columns, so the item's
    // number is at 2 in either mode.
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        Balance b;
        b.stockId = row.integer(0);
        b.stockName = row.text(1);
        b.itemNumber = row.text(2);
        b.itemName = row.text(3);
        b.model = row.text(4);
        b.unitName = row.text(5);
        b.minQty = row.value(6);
        b.maxQty = row.value(7);
        b.opening = rounded(row.number(8), q);
        b.receipts = rounded(row.number(9), q);
        b.issues = rounded(row.number(10), q);
        // Worked out from the rounded figures so that the row adds up as shown: with no decimals,
        // 0.4 and 0.4 show as 0 and 0 and close at 0, not 1. The outer rounding removes binary
        // residue.
        b.closing = rounded(b.opening + b.receipts - b.issues, q);
        b.locked = row.integer(11) != 0;
        list << b;
    });
    return list;
}

ReportRows rows(const QList<Balance>& list, bool byWarehouse, const RowOptions& options)
{
    const int count = columnCount(byWarehouse);
    const auto at = [byWarehouse](Field f) { return columnOf(f, byWarehouse); };
    ReportRows result;
    double totals[4] = {0, 0, 0, 0};
    for (const Balance& b : list) {
        // Both filters look at rounded figures, so a receipt that rounds to zero counts as idle.
        // They run before the totals are added up.
        if (options.hideIdle && b.receipts == 0 && b.issues == 0)
            continue;
        if (options.hideZero && b.closing == 0)
            continue;
        QStringList cells(count);
        cells[Key] = b.itemNumber;
        cells[Date] = options.dateText;
        // Stock and StockKey can index directly here, since a field's value is its column when the
        // warehouse is shown.
        if (byWarehouse) {
            cells[Stock] = b.stockName;
            cells[StockKey] = QString::number(b.stockId);
        }
        cells[at(Code)] = b.itemNumber;
        cells[at(Name)] = b.itemName;
        cells[at(Model)] = b.model;
        const double figures[4] = {b.opening, b.receipts, b.issues, b.closing};
        // Relies on Opening, Receipts, Issues and Closing being neighbours in Field, in the order
        // of the figures array.
        for (int i = 0; i < 4; ++i) {
            cells[at(Field(Opening + i))] = figure(figures[i]);
            totals[i] += figures[i];
        }
        cells[at(Unit)] = b.unitName;
        cells[at(MinQty)] = limit(b.minQty);
        cells[at(MaxQty)] = limit(b.maxQty);
        result.rows << cells;
    }
    // With no row left, the result stays empty and gets no total row.
    if (result.rows.isEmpty())
        return result;
    QStringList& total = result.appendTotal(count, Date);
    // Rounding to nine decimals clears the residue of summing: 0.1 and 0.2 total 0.3, not
    // 0.30000000000000004.
    for (int i = 0; i < 4; ++i)
        total[at(Field(Opening + i))] = figure(rounded(totals[i], 9));
    return result;
}

} // namespace inoutbalance
