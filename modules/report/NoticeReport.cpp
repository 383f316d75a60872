/*
 * Compares each stock with its limits twice: in SQL to choose the rows, then in code to work out
 * the excess and shortfall. Rounding by the query's decimals touches just the shown stock and
 * limits, while the differences come from the unrounded values. Totals add the texts of the cells,
 * so they agree with what is shown.
 */
#include "modules/report/NoticeReport.h"

#include "modules/report/ReportGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QStringList>

namespace notice {

namespace {

QString statusCondition(const Query& query)
{
    QStringList kinds;
    if (query.shortItems)
        kinds << QStringLiteral("fQty < fMinQty");
    if (query.overItems)
        kinds << QStringLiteral("fQty > fMaxQty");
    // A missing limit is replaced by the stock itself, so that side of the test holds.
    if (query.normalItems)
        kinds << QStringLiteral("(fQty >= coalesce(fMinQty, fQty) AND fQty <= coalesce(fMaxQty, fQty))");
    // Together the three tests cover every row, so no filter is needed.
    if (kinds.size() == 3)
        return QString();
    if (kinds.isEmpty())
        return QStringLiteral(" AND 1 <> 1");
    return QStringLiteral(" AND (") + kinds.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

ReportRows read(db::Connection& connection, const Query& query)
{
    QVariantList params;
    const QString view = query.byBatch ? QStringLiteral("vGNoticeBatchno") : QStringLiteral("vGNotice");
    // A missing stock counts as 0; a missing limit is no limit, which nothing exceeds or falls
    // short of (a comparison with null is never true).
    const QString sql = QStringLiteral("SELECT * FROM (SELECT fItemNumber, fItemName, fmodel, fUnit, ifnull(fQty, 0) AS fQty, "
                                       "fMinQty, fMaxQty%1 FROM %2) AS n WHERE 1 = 1")
                            .arg(query.byBatch ? QStringLiteral(", fBatchno") : QString(), view)
        + statusCondition(query) + query.codes.condition(QStringLiteral("fItemNumber"), params)
        + QStringLiteral(" ORDER BY fItemNumber") + (query.byBatch ? QStringLiteral(", fBatchno") : QString());
    ReportRows result;
    double totals[ColumnCount] = {};
    const int d = query.quantityDecimals;
    connection.forEachRow(sql, params, [&](const db::RowView& row) {
        QStringList cells(ColumnCount);
        cells[Code] = row.text(0);
        cells[Name] = row.text(1);
        cells[Model] = row.text(2);
        cells[Unit] = row.text(3);
        if (query.byBatch)
            cells[Batch] = row.text(7);
        const double qty = row.number(4);
        const double min = row.number(5);
        const double max = row.number(6);
        // In the order of the columns MinQty, MaxQty and Qty, which the loop below fills by
        // offset.
        const double shown[] = {db::roundHalfAway(min, d), db::roundHalfAway(max, d), db::roundHalfAway(qty, d)};
        for (int i = 0; i < 3; ++i)
            cells[MinQty + i] = reportgrid::cellNumber(shown[i] + 0.0);
        // The null test keeps a missing limit from counting as 0. A stock of 12.5 over a maximum
        // of 10 gives 2.5, even where the stock is shown as 13.
        if (!row.isNull(6) && max < qty)
            cells[Excess] = reportgrid::cellNumber(qty - max);
        if (!row.isNull(5) && qty < min)
            cells[Shortfall] = reportgrid::cellNumber(min - qty);
        // Two stocks of 1.4 shown without decimals total 2, not 2.8; an empty cell adds 0.
        for (int c : {Qty, Excess, Shortfall})
            totals[c] += cells[c].toDouble();
        result.rows << cells;
    });
    if (result.rows.isEmpty())
        return result;
    QStringList& total = result.appendTotal(ColumnCount, Code);
    total[Qty] = reportgrid::cellNumber(totals[Qty] + 0.0);
    if (query.totalExcessAndShortfall) {
        total[Excess] = reportgrid::cellNumber(totals[Excess] + 0.0);
        total[Shortfall] = reportgrid::cellNumber(totals[Shortfall] + 0.0);
    }
    // A limit of 0 ends up blank like a missing one. Excess and Shortfall are not cleared here, so
    // a total of 0 there stays visible.
    for (QStringList& cells : result.rows)
        for (int c : {MinQty, MaxQty, Qty})
            if (cells[c] == QLatin1String("0"))
                cells[c].clear();
    return result;
}

} // namespace notice
