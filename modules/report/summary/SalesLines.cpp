/*
 * Lists one item's sales lines of a date range and describes the grid that shows them. The
 * statement selects its columns in the order of the Column enum, so the first ten copy straight
 * across and the last four land in the outbound group, while the inbound group stays empty.
 * Quantity and amount are summed in the same pass for the total row. The list in columns has to
 * follow the same enum order.
 */
#include "modules/report/summary/SalesLines.h"

#include "modules/report/ItemLines.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>

namespace saleslines {

ReportRows read(db::Connection& connection, const Query& query)
{
    // The end day is included by comparing below the next one: 2024-03-31 becomes fdate <
    // 2024-04-01, which also takes times during the 31st.
    QVariantList params{query.beginDate, QDate::fromString(query.endDate, Qt::ISODate).addDays(1).toString(Qt::ISODate)};
    QString sql = QStringLiteral(
        "SELECT a.finterid, a.fdate, a.fbillno, b.fNewBillName, a.fitemidNumber, a.fitemidName, a.fmodel, "
        "ifnull(a.fbatchno, ''), ifnull(a.fmemory, ''), a.fstockName1, a.funitname, a.fqty, a.fprice, a.famount "
        "FROM vGoodsInOutDetail AS a LEFT JOIN tblMaxBillNo AS b ON a.ftrantype = b.fTypeId "
        "WHERE a.fdate >= ? AND a.fdate < ? AND a.ftrantype = 4");
    sql += itemlines::numberCondition(QStringLiteral("a"), query.code.trimmed(), params);
    sql += query.bills.condition(QStringLiteral("a.finterid"), QStringLiteral("a.fstatus"), params);
    sql += QStringLiteral(" ORDER BY a.fdate, a.fbillno, a.finterid, a.fbatchno, a.fentryid");
    ReportRows result;
    double qty = 0;
    double amount = 0;
    connection.forEachRowAtOnce(sql, params, [&](const db::RowView& row) {
        QStringList cells(ColumnCount);
        for (int c = BillId; c <= Stock; ++c)
            cells[c] = row.text(c);
        // Without cost only unit and quantity are copied, i = 0 and 1, and the price and amount
        // cells stay empty.
        for (int i = 0; i < (query.withCost ? 4 : 2); ++i)
            cells[OutUnit + i] = row.text(Stock + 1 + i);
        qty += row.number(Stock + 2);
        amount += row.number(Stock + 4);
        result.rows << cells;
    });
    if (result.rows.isEmpty())
        return result;
    QStringList& total = result.appendTotal(ColumnCount, Date);
    // Rounding to nine places drops the binary noise of adding, so that sums which cancel out
    // compare equal to 0; adding 0.0 turns a negative zero into a plain one.
    qty = db::roundHalfAway(qty, 9) + 0.0;
    amount = db::roundHalfAway(amount, 9) + 0.0;
    if (qty != 0)
        total[OutQty] = reportgrid::cellNumber(qty);
    if (!query.withCost)
        return result;
    // The price is the weighted average and not a mean of the line prices: amount 50 over quantity
    // 20 gives 2.5. A zero quantity leaves the cell empty instead of dividing by it.
    if (qty != 0)
        total[OutPrice] = reportgrid::cellNumber(db::roundHalfAway(amount / qty, query.priceDecimals) + 0.0);
    if (amount != 0)
        total[OutAmount] = reportgrid::cellNumber(amount);
    return result;
}

QList<reportgrid::Column> columns(const QString& goodsWord, int quantityDecimals, int priceDecimals)
{
    using ui::Align;
    QList<reportgrid::Column> list{
        {QString(), QString(), 900, Align::General, QString(), true},
        {QStringLiteral("日期"), QString(), 1150, Align::Center},
        {QStringLiteral("单据编号"), QString(), 1400, Align::Left},
        {QStringLiteral("单据类型"), QString(), 1250, Align::Center},
        {goodsWord + QStringLiteral("代码"), QString(), 1305, Align::Left},
        {goodsWord + QStringLiteral("名称"), QString(), 1515, Align::Left},
        {QStringLiteral("规格型号"), QString(), 1590, Align::Left},
        {QStringLiteral("批号"), QString(), 1100, Align::Left},
        {QStringLiteral("备注"), QString(), 900, Align::Left},
        {QStringLiteral("仓库"), QString(), 1100, Align::Left},
    };
    // Inbound comes first, as in the enum. Ten columns above and two groups of four make 18, which
    // is ColumnCount.
    for (const QString& group : {QStringLiteral("入库"), QStringLiteral("出库")}) {
        list << reportgrid::Column{group, QStringLiteral("计量单位"), 900, Align::Left}
             << reportgrid::Column{group, QStringLiteral("数量"), 900, Align::Right, reportgrid::quantityFormat(quantityDecimals)}
             << reportgrid::Column{group, QStringLiteral("单价"), 900, Align::Right, reportgrid::priceFormat(priceDecimals)}
             << reportgrid::Column{group, QStringLiteral("金额"), 900, Align::Right, reportgrid::AmountFormat};
    }
    return list;
}

} // namespace saleslines
