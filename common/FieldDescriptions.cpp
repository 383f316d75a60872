/*
 * Loads a bill kind's field names and captions with one query, sorted by rowid; a kind without
 * rows gives an empty list.
 */
#include "common/FieldDescriptions.h"

#include "platform/db/Connection.h"

QList<FieldDescription> readFieldDescriptions(db::Connection& connection, int kind)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fFieldName, fFieldDesc FROM tblViewDesc WHERE ftypeid = ? ORDER BY rowid"), {kind});
    QList<FieldDescription> out;
    for (const QVariantList& row : rs.rows())
        out.append({row.at(0).toString(), row.at(1).toString().remove(QStringLiteral("："))});
    return out;
}
