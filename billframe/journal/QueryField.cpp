/*
 * Builds the list of fields the condition grid offers for one bill kind; the statement and the row
 * mapping are separate, so a caller can run the SELECT itself and hand its rows to fromRows.
 */
#include "billframe/journal/QueryField.h"

#include "platform/db/Connection.h"

db::Connection::Statement QueryField::statement(int kind)
{
    // The left join keeps fields without a matching class; their item type reads as "0".
    return {QStringLiteral("SELECT a.fTitlename, a.fFieldName, a.fNumType, a.fItemclassid, a.fNumberName, "
                       "ifnull(b.fitemtype, '0') FROM tblFindInfoEntry2 AS a "
                       "LEFT JOIN tblItemClass AS b ON b.fitemclassid = a.fItemclassid "
                       "WHERE a.ftypeid = ? AND trim(ifnull(a.fTitlename, '')) <> '' ORDER BY a.fEntryId"),
            {kind}};
}

QList<QueryField> QueryField::read(db::Connection& connection, int kind)
{
    const db::Connection::Statement read = statement(kind);
    return fromRows(connection.query(read.sql, read.params));
}

QList<QueryField> QueryField::fromRows(const db::Recordset& rows)
{
    QList<QueryField> fields;
    // Cells are taken by position, so the SELECT's column order and QueryField's member order must
    // change together.
    for (const QVariantList& row : rows.rows())
        fields.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                       row.at(4).toString(), row.at(5).toString()});
    return fields;
}
