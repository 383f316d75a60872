/*
 * Prepares a bill for printing in three steps: the template is put into the report, the bill's
 * rows are read from a view, and the rows become report records. The template step comes first,
 * because it returns the name of the view to read and because the records are matched to the
 * fields the report then has.
 */
#include "billframe/BillPrinting.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"

#include <QDateTime>

namespace billprinting {

namespace {

// Converts by the type of the report field, not by that of the database value.
void setByType(rk::Field field, const QVariant& value)
{
    switch (field.type()) {
    case rk::FieldType::Text: field.setText(value.toString()); break;
    case rk::FieldType::Integer: field.setInteger(value.toInt()); break;
    case rk::FieldType::Float: field.setFloat(value.toDouble()); break;
    // Goes through a number, so 0 is false and another number such as -1 is true.
    case rk::FieldType::Boolean: field.setBoolean(value.toDouble() != 0); break;
    case rk::FieldType::DateTime: {
        const QString text = value.toString();
        // ISO text is tried first, then the form with a space; text that fits neither leaves the
        // field unset.
        QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        if (!when.isValid())
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid())
            field.setDateTime(when);
        break;
    }
    default: field.setValue(value); break;
    }
}

} // namespace

QString loadTemplate(db::Connection& connection, int kind, const QString& moduleView, rk::Report& report,
                     bool* usedDefault)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fViewName, fcontent FROM tblBillPrint WHERE ftypeid = ?"), {kind});
    // A row with empty content counts as no template, and the view name in that row is then
    // ignored too.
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

db::Recordset billRows(db::Connection& connection, const QString& viewName, qint64 billId)
{
    // Checked first so that a missing view is reported by its name.
    if (!connection.tableExists(viewName))
        throw db::DbError(QStringLiteral("视图 %1 不存在").arg(viewName));
    return connection.query(
        QStringLiteral("SELECT * FROM %1 WHERE finterid = ? ORDER BY forderid").arg(db::Connection::quoteName(viewName)),
        {billId});
}

void fetchRecords(rk::Report& report, const db::Recordset& rows)
{
    if (rows.recordCount() == 0)
        return;
    // Columns are matched by name once, before the rows are walked; a report field with no column
    // of its name is left out.
    QList<std::pair<int, int>> pairs;   // report field position, record-set column
    for (int n = 1; n <= report.fieldCount(); ++n)
        if (const int col = rows.indexOf(report.field(n).name()); col >= 0)
            pairs.append({n, col});
    // Each row gives one record, and a null cell leaves its field unset.
    for (const QVariantList& row : rows.rows()) {
        report.appendRecord();
        for (const auto& [n, col] : pairs)
            if (!row.at(col).isNull())
                setByType(report.field(n), row.at(col));
        report.postRecord();
    }
}

} // namespace billprinting
