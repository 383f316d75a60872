/*
 * Prepares a bill for printing: picks the stored template or the kind's default, reads the bill's
 * rows from the view that goes with it, and keeps cost out for callers that ask. billRows and
 * blankCost share one test for cost fields, so data and template agree.
 */
#include "billframe/store/BillPrinting.h"

#include "common/BillKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"


namespace billprinting {


QString loadTemplate(db::Connection& connection, int kind, const QString& moduleView, rk::Report& report,
                     bool* usedDefault)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fViewName, fcontent FROM tblBillPrint WHERE ftypeid = ?"), {kind});
    // A row with empty content counts as no template, and its view name is then ignored too.
    const bool stored = rs.recordCount() > 0 && !rs.row(0).at(1).toByteArray().isEmpty();
    if (usedDefault)
        *usedDefault = !stored;
    if (!stored) {
        report.setTemplate(rk::DefaultTemplates::bill(kind));
        return moduleView;
    }
    report.loadFromBytes(rs.row(0).at(1).toByteArray());
    const QString view = rs.row(0).at(0).toString().trimmed();
    return view.isEmpty() ? moduleView : view;
}

db::Recordset billRows(db::Connection& connection, const QString& viewName, qint64 billId, bool withCost)
{
    if (!connection.tableExists(viewName))
        throw db::DbError(QStringLiteral("视图 %1 不存在").arg(viewName));
    QStringList columns{QStringLiteral("*")};
    if (!withCost) {
        columns.clear();
        // Cost columns are selected as NULL under their own names, so the result keeps every
        // column the template may refer to.
        for (const QString& column : connection.columnsOf(viewName))
            columns << (billkinds::isCostField(column) ? QStringLiteral("NULL AS %1") : QStringLiteral("%1"))
                           .arg(db::Connection::quoteName(column));
    }
    return connection.query(QStringLiteral("SELECT %1 FROM %2 WHERE finterid = ? ORDER BY forderid")
                                .arg(columns.join(QStringLiteral(", ")), db::Connection::quoteName(viewName)),
                            {billId});
}

void blankCost(rk::Report& report)
{
    // Changes the loaded template in place, so it has to follow loadTemplate, which sets it.
    for (rk::GridColumn& c : report.tmpl().grid.columns)
        if (billkinds::isCostField(c.field))
            c.zeroBlank = true;
}

} // namespace billprinting
