/*
 * Builds and runs the SQL behind the current-stock lists, per item or per item and warehouse. Both
 * go through run(), which picks an inner select that names its columns as the conditions expect,
 * adds the caller's condition, groups the rows and drops groups whose quantity sums to zero. The
 * condition builders return text that starts with AND, together with its bound values, so it can
 * follow the fixed WHERE 1 = 1; an empty condition leaves the list whole. Where the session has
 * all kinds, the amounts per warehouse are replaced after the query.
 */
#include "modules/currentstock/TimeStockQuery.h"

#include "common/Session.h"
#include "common/stockbooks/WarehouseStock.h"
#include "common/stockbooks/WarehouseValue.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RowView.h"

namespace TimeStockQuery {

namespace {

// The stock rows with their goods values, under the names conditions use; the category code
// and the warehouse's name are joined only for the lists and conditions that read them.
QString stockRows(bool category, bool warehouse)
{
    // A column whose join is left out stays in the select as '' or NULL, so the outer query finds
    // the same names either way.
    return QStringLiteral("SELECT a.famount AS fAmount1, a.fitemid AS fitemid, a.fqty AS fqty1, b.fname AS fItemName, "
                          "b.fnumber AS fItemNumber, b.funit AS fUnit, b.fMinQty AS fMinQty, b.fMaxQty AS fMaxQty, "
                          "b.fmodel AS fmodel, %1 AS fnbnumber, a.fstockid AS fstockid, %2 AS fStockName "
                          "FROM tblTimeStock AS a LEFT JOIN icitem AS b ON a.fitemid = b.fitemid%3%4")
        .arg(category ? QStringLiteral("ifnull(c.fNBNumber, '')") : QStringLiteral("''"),
             warehouse ? QStringLiteral("e.fname") : QStringLiteral("NULL"),
             category ? QStringLiteral(" LEFT JOIN tblItem AS c ON b.fitemid = c.fitemid") : QString(),
             warehouse ? QStringLiteral(" LEFT JOIN tblStock AS e ON e.fitemid = a.fstockid") : QString());
}

// While the set keeps all its kinds: the quantity of each item in each warehouse, valued at the
// item's unit cost in the current stock for the conditions; valueShelves() gives the amounts.
const QString WarehouseRows = QStringLiteral(
    "SELECT w.fqty * CASE WHEN a.fqty <> 0 THEN a.famount / a.fqty ELSE 0 END AS fAmount1, w.fitemid AS fitemid, "
    "w.fqty AS fqty1, b.fname AS fItemName, b.fnumber AS fItemNumber, b.funit AS fUnit, b.fMinQty AS fMinQty, "
    "b.fMaxQty AS fMaxQty, b.fmodel AS fmodel, ifnull(c.fNBNumber, '') AS fnbnumber, w.fstockid AS fstockid, "
    "e.fname AS fStockName "
    "FROM tblWarehouseStock AS w LEFT JOIN tblTimeStock AS a ON a.fitemid = w.fitemid "
    "LEFT JOIN icitem AS b ON w.fitemid = b.fitemid "
    "LEFT JOIN tblItem AS c ON b.fitemid = c.fitemid LEFT JOIN tblStock AS e ON e.fitemid = w.fstockid");

// Each row's amount as WarehouseValue spreads the item's current value over its warehouses.
void valueShelves(db::Connection& connection, QList<TimeStockRow>& rows)
{
    // Amounts are added up, so an item with several rows in the table ends with one value.
    QHash<qint64, double> values;
    connection.forEachRow(QStringLiteral("SELECT fitemid, famount FROM tblTimeStock"), {},
                          [&values](const db::RowView& r) { values[r.integer(0)] += r.number(1); });
    const WarehouseStock::Quantities spread =
        WarehouseValue::spread(WarehouseStock::current(connection), values, session().gDefaultStockId);
    // Replaces the amount the query gave; an item and warehouse the spread does not hold get the
    // default value.
    for (TimeStockRow& row : rows)
        row.amount = spread.value({row.itemId, row.stockId});
}

QList<TimeStockRow> run(db::Connection& connection, const SqlWhere& condition, bool perWarehouse)
{
    // A plain search of the condition's text, ignoring case: a chance match costs only a needless
    // join, but a condition has to use the column's own name or the join is left out.
    const auto names = [&condition](const char* column) { return condition.text.contains(QLatin1String(column), Qt::CaseInsensitive); };
    // With all kinds, quantities come from tblWarehouseStock. For an item of 10 worth 50 with 4 in
    // one warehouse, conditions see 4 * 50 / 10 = 20 as that row's fAmount1.
    const QString source = perWarehouse && session().allKinds()
        ? WarehouseRows
        : stockRows(names("fnbnumber"), perWarehouse || names("fStockName"));
    // Per item, the warehouse name is NULL and its id 0, so both lists return the same eleven
    // columns and share one reader.
    const QString stock = perWarehouse ? QStringLiteral("fStockName") : QStringLiteral("NULL");
    const QString groups = perWarehouse ? QStringLiteral(", fstockid, fStockName") : QString();
    // The condition filters single stock rows before they are grouped, while HAVING tests the sum:
    // 5 in one warehouse and -5 in another drop the item from the list per item but leave both
    // rows per warehouse. One arg() call puts in all six texts, so a percent sign and digit inside
    // a condition are not taken for a marker.
    const QString sql = QStringLiteral("SELECT %1, fItemNumber, fItemName, fmodel, fUnit, sum(fqty1), sum(fAmount1), "
                                       "fMinQty, fMaxQty, fitemid, %6 FROM (%2) AS stock WHERE 1 = 1%3 "
                                       "GROUP BY fitemid, fItemNumber, fItemName, fmodel, fUnit, fMinQty, fMaxQty%4 "
                                       "HAVING sum(fqty1) <> 0 ORDER BY fItemNumber NULLS FIRST%5")
                            .arg(stock, source, condition.text, groups,
                                 perWarehouse ? QStringLiteral(", fStockName NULLS FIRST") : QString(),
                                 perWarehouse ? QStringLiteral("fstockid") : QStringLiteral("0"));
    QList<TimeStockRow> rows;
    // The rows are all kept: read at once.
    connection.forEachRowAtOnce(sql, condition.params, [&rows](const db::RowView& r) {
        // Read by position, so the select list, these indexes and the fields of TimeStockRow must
        // keep one order. The limits stay variants, which keeps null apart from 0.
        rows.append({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.number(5), r.number(6), r.value(7), r.value(8),
                     r.integer(9), r.integer(10)});
    });
    // The same test that chose WarehouseRows above, as the amounts from that source only serve the
    // conditions.
    if (perWarehouse && session().allKinds())
        valueShelves(connection, rows);
    return rows;
}

} // namespace

// Each name has to exist in both inner selects, because a condition may be used with either list.
QStringList conditionColumns()
{
    return {QStringLiteral("fAmount1"), QStringLiteral("fitemid"), QStringLiteral("fqty1"), QStringLiteral("fItemName"),
            QStringLiteral("fItemNumber"), QStringLiteral("fUnit"), QStringLiteral("fMinQty"), QStringLiteral("fMaxQty"),
            QStringLiteral("fmodel"), QStringLiteral("fnbnumber")};
}

// Adds an item's warehouses together, so the rows carry 0 as their warehouse id.
QList<TimeStockRow> perItem(db::Connection& connection, const SqlWhere& condition)
{
    return run(connection, condition, false);
}

QList<TimeStockRow> perWarehouse(db::Connection& connection, const SqlWhere& condition)
{
    return run(connection, condition, true);
}

// Matches by prefix, so a category with the code 01 also takes in items whose category code is
// 0102. Category 0 gives an empty condition, and so does an id whose lookup yields no valid code.
SqlWhere categoryCondition(db::Connection& connection, qint64 categoryId)
{
    SqlWhere where;
    if (categoryId == 0)
        return where;
    const QVariant code = connection.scalar(QStringLiteral("SELECT fNBNumber FROM tblItem WHERE fitemid = ?"), {categoryId});
    if (code.isValid())
        where.append(QStringLiteral(" AND fnbnumber LIKE ?") + db::LikePattern::escape(), {db::LikePattern::startingWith(code.toString())});
    return where;
}

SqlWhere findCondition(const QString& code, const QString& name, const QString& model)
{
    SqlWhere where;
    // Each filled box adds its own AND, so a name and a model given together must both match; a
    // box with only blanks adds nothing. Only these fixed column names go into the SQL text, while
    // what was typed is trimmed and bound as a value.
    const std::pair<const char*, QString> boxes[] = {{"fItemNumber", code}, {"fItemName", name}, {"fmodel", model}};
    for (const auto& [column, text] : boxes)
        if (!text.trimmed().isEmpty())
            where.append(QStringLiteral(" AND %1 LIKE ?").arg(QLatin1String(column)) + db::LikePattern::escape(),
                         {db::LikePattern::containing(text.trimmed())});
    return where;
}

} // namespace TimeStockQuery
