/*
 * Reads and replaces the rows that say which fields a list's query dialog offers for one type.
 * read() returns them in entry order. save() prepares the same replacement in two forms, SQL
 * statements run one by one and a single call of a database function, and hands both to SetWrites.
 */
#include "modules/setup/FindFields.h"

#include "common/SetWrites.h"
#include "platform/db/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace findfields {

QList<FindField> read(db::Connection& connection, int typeId)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fFieldName, fTitlename, fNumType, fItemclassid, fNumberName"
                       " FROM tblFindInfoEntry2 WHERE ftypeid = ? ORDER BY fEntryId"),
        {typeId});
    QList<FindField> out;
    // The columns are taken by position, so the order of the SELECT list must match the members of
    // FindField.
    for (const QVariantList& row : rs.rows())
        out.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(), row.at(3).toInt(), row.at(4).toInt() == 1});
    return out;
}

namespace {

// The call of the set's function that keeps them, for an administrator.
db::Connection::Statement saving(int typeId, const QList<FindField>& fields)
{
    // Array order carries the field order, as the objects hold no entry number; names and titles
    // are trimmed just as in programSql.
    QJsonArray rows;
    for (const FindField& f : fields)
        rows.append(QJsonObject{{QStringLiteral("field"), f.field.trimmed()}, {QStringLiteral("title"), f.title.trimmed()},
                                {QStringLiteral("num_type"), f.numType}, {QStringLiteral("class_id"), f.classId},
                                {QStringLiteral("by_name"), int(f.byName)}});
    return {QStringLiteral("SELECT api.save_find_fields(?, CAST(? AS jsonb))"),
            {typeId, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}};
}

} // namespace

void save(db::Connection& connection, int typeId, const QList<FindField>& fields)
{
    // Captures by reference, so it must run before save() returns. The delete is limited to rows
    // with fIsDefault = 1, the value each insert writes, so the next save replaces exactly these.
    const auto programSql = [&] {
        connection.execute(QStringLiteral("DELETE FROM tblFindInfoEntry2 WHERE ftypeid = ? AND fIsDefault = 1"), {typeId});
        for (int n = 0; n < fields.size(); ++n) {
            const FindField& f = fields.at(n);
            connection.execute(
                QStringLiteral("INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType,"
                               " fItemclassid, fNumberName, fIsDefault) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                {typeId, n + 1, f.field.trimmed(), f.title.trimmed(), f.numType, f.classId, int(f.byName)});
        }
    };
    SetWrites::of(connection).send(connection, {programSql, {saving(typeId, fields)}});
}

} // namespace findfields
