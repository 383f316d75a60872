/*
 * Turns a kind's list setup rows into journal columns behind three fixed key columns. The setup
 * can be read here or, through statement() and fromRows(), together with other reads.
 */
#include "billframe/journal/JournalLayout.h"

#include "common/BillKinds.h"
#include "platform/db/DbError.h"

db::Connection::Statement JournalLayout::statement(int kind)
{
    // fromRows() takes these fields by position, so their order must match its indexes.
    return {QStringLiteral("SELECT fFieldName, fTitleName, fAlign, fDataFormat, fIsMerge, fIsSum "
                           "FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryId"),
            {kind}};
}

QList<JournalColumn> JournalLayout::read(db::Connection& connection, int kind, const QStringList& viewColumns)
{
    const db::Connection::Statement read = statement(kind);
    return fromRows(connection.query(read.sql, read.params), viewColumns);
}

QList<JournalColumn> JournalLayout::fromRows(const db::Recordset& rows, const QStringList& viewColumns, bool withCost)
{
    // The bill id must stay first, since the journal's load reads it from column 0, and the number
    // of entries must equal KeyColumns, which the grid uses to hide them.
    QList<JournalColumn> columns = {
        {QStringLiteral("finterid"), QString(), 1, QString(), false, false},
        {QStringLiteral("fentryid"), QString(), 4, QString(), false, false},
        {QStringLiteral("fbillno"), QString(), 1, QString(), false, false},
    };
    for (const QVariantList& row : rows.rows()) {
        const QString field = row.at(0).toString().trimmed();
        // Spelt as the setup row has it: a server keeps the view's names in lower case only.
        if (field.isEmpty() || !viewColumns.contains(field, Qt::CaseInsensitive))
            throw db::DbError(QStringLiteral("单据列表设置中的字段“%1”不在单据中，请在单据窗体信息设置中改正。").arg(field));
        // Comes after the name check, so a misnamed field raises the error even when costs are
        // left out.
        if (!withCost && billkinds::isCostField(field))
            continue;
        columns.append({field, row.at(1).toString(), row.at(2).toInt(), row.at(3).toString(),
                        row.at(4).toInt() == 1, row.at(5).toInt() == 1});
    }
    return columns;
}
