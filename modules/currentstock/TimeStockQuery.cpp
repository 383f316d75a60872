#include "modules/currentstock/TimeStockQuery.h"

#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"

namespace TimeStockQuery {

namespace {

// The stock rows with their goods values, under the names conditions use.
const QString StockRows = QStringLiteral(
    "SELECT a.famount AS fAmount1, a.fitemid AS fitemid, a.fqty AS fqty1, b.fname AS fItemName, "
    "b.fnumber AS fItemNumber, b.funit AS fUnit, b.fMinQty AS fMinQty, b.fMaxQty AS fMaxQty, b.fmodel AS fmodel, "
    "ifnull(c.fNBNumber, '') AS fnbnumber, a.fstockid AS fstockid, e.fname AS fStockName "
    "FROM tblTimeStock AS a LEFT JOIN icitem AS b ON a.fitemid = b.fitemid "
    "LEFT JOIN tblItem AS c ON b.fitemid = c.fitemid LEFT JOIN tblStock AS e ON e.fitemid = a.fstockid");

// While the set keeps all its kinds: the quantity of each item in each warehouse, valued at the
// item's unit cost in the current stock.
const QString WarehouseRows = QStringLiteral(
    "SELECT w.fqty * CASE WHEN a.fqty <> 0 THEN a.famount / a.fqty ELSE 0 END AS fAmount1, w.fitemid AS fitemid, "
    "w.fqty AS fqty1, b.fname AS fItemName, b.fnumber AS fItemNumber, b.funit AS fUnit, b.fMinQty AS fMinQty, "
    "b.fMaxQty AS fMaxQty, b.fmodel AS fmodel, ifnull(c.fNBNumber, '') AS fnbnumber, w.fstockid AS fstockid, "
    "e.fname AS fStockName "
    "FROM tblWarehouseStock AS w LEFT JOIN tblTimeStock AS a ON a.fitemid = w.fitemid "
    "LEFT JOIN icitem AS b ON w.fitemid = b.fitemid "
    "LEFT JOIN tblItem AS c ON b.fitemid = c.fitemid LEFT JOIN tblStock AS e ON e.fitemid = w.fstockid");

QList<TimeStockRow> run(db::Connection& connection, const SqlWhere& condition, bool perWarehouse)
{
    const QString& source = perWarehouse && session().allKinds() ? WarehouseRows : StockRows;
    const QString stock = perWarehouse ? QStringLiteral("fStockName") : QStringLiteral("NULL");
    const QString groups = perWarehouse ? QStringLiteral(", fstockid, fStockName") : QString();
    const QString sql = QStringLiteral("SELECT %1, fItemNumber, fItemName, fmodel, fUnit, sum(fqty1), sum(fAmount1), "
                                       "fMinQty, fMaxQty, fitemid FROM (%2) AS stock WHERE 1 = 1%3 "
                                       "GROUP BY fitemid, fItemNumber, fItemName, fmodel, fUnit, fMinQty, fMaxQty%4 "
                                       "HAVING sum(fqty1) <> 0 ORDER BY fItemNumber NULLS FIRST%5")
                            .arg(stock, source, condition.text, groups,
                                 perWarehouse ? QStringLiteral(", fStockName NULLS FIRST") : QString());
    const db::Recordset rs = connection.query(sql, condition.params);
    QList<TimeStockRow> rows;
    rows.reserve(rs.recordCount());
    for (const QVariantList& r : rs.rows())
        rows.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                     r.at(5).toDouble(), r.at(6).toDouble(), r.at(7), r.at(8), r.at(9).toLongLong()});
    return rows;
}

} // namespace

QStringList conditionColumns()
{
    return {QStringLiteral("fAmount1"), QStringLiteral("fitemid"), QStringLiteral("fqty1"), QStringLiteral("fItemName"),
            QStringLiteral("fItemNumber"), QStringLiteral("fUnit"), QStringLiteral("fMinQty"), QStringLiteral("fMaxQty"),
            QStringLiteral("fmodel"), QStringLiteral("fnbnumber")};
}

QList<TimeStockRow> perItem(db::Connection& connection, const SqlWhere& condition)
{
    return run(connection, condition, false);
}

QList<TimeStockRow> perWarehouse(db::Connection& connection, const SqlWhere& condition)
{
    return run(connection, condition, true);
}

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
    const std::pair<const char*, QString> boxes[] = {{"fItemNumber", code}, {"fItemName", name}, {"fmodel", model}};
    for (const auto& [column, text] : boxes)
        if (!text.trimmed().isEmpty())
            where.append(QStringLiteral(" AND %1 LIKE ?").arg(QLatin1String(column)) + db::LikePattern::escape(),
                         {db::LikePattern::containing(text.trimmed())});
    return where;
}

} // namespace TimeStockQuery
