#include "modules/setup/FindFields.h"

#include "platform/db/Connection.h"

namespace findfields {

QList<FindField> read(db::Connection& connection, int typeId)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fFieldName, fTitlename, fNumType, fItemclassid, fNumberName"
                       " FROM tblFindInfoEntry2 WHERE ftypeid = ? ORDER BY fEntryId"),
        {typeId});
    QList<FindField> out;
    for (const QVariantList& row : rs.rows())
        out.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(), row.at(3).toInt(), row.at(4).toInt() == 1});
    return out;
}

void save(db::Connection& connection, int typeId, const QList<FindField>& fields)
{
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM tblFindInfoEntry2 WHERE ftypeid = ? AND fIsDefault = 1"), {typeId});
    for (int n = 0; n < fields.size(); ++n) {
        const FindField& f = fields.at(n);
        connection.execute(
            QStringLiteral("INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType,"
                           " fItemclassid, fNumberName, fIsDefault) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
            {typeId, n + 1, f.field.trimmed(), f.title.trimmed(), f.numType, f.classId, int(f.byName)});
    }
    transaction.commit();
}

} // namespace findfields
