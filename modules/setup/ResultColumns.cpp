/*
 * Reads and replaces the column layout of a list type in tblFindInfoEntry. Saving is prepared in
 * two forms, plain statements and one call of a database function taking JSON, and both take their
 * values from stored(), so they agree on trimming, alignment and width. SetWrites receives the two
 * together.
 */
#include "modules/setup/ResultColumns.h"

#include "common/SetWrites.h"
#include "platform/db/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace resultcolumns {

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The first entry is ordinary text: save does not turn it into an empty format.
const QStringList& formats()
{
    static const QStringList list{
        QStringLiteral("无"), QStringLiteral("#,###.##"), QStringLiteral("#,###.#"), QStringLiteral("#,###"),
        QStringLiteral("#.##%"), QStringLiteral("Currency"), QStringLiteral("Short Date"), QStringLiteral("Medium Date"),
        QStringLiteral("Long Date"), QStringLiteral("#,###.###"), QStringLiteral("#,###.####"),
        QStringLiteral("#,###.#####"), QStringLiteral("#,###.######"), QStringLiteral("#,###.#######"),
        QStringLiteral("#,###.########")};
    return list;
}

QList<ResultColumn> read(db::Connection& connection, int typeId)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, ifnull(fWidth, 0)"
                       " FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryId"),
        {typeId});
    QList<ResultColumn> out;
    // A flag counts as set only at exactly 1; NULL converts to 0 and reads as false.
    for (const QVariantList& row : rs.rows()) {
        out.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(), row.at(3).toString(),
                    row.at(4).toInt() == 1, row.at(5).toInt() == 1, row.at(6).toInt() == 1, row.at(7).toInt()});
    }
    return out;
}

namespace {

// A column as the setup stores it: texts trimmed, an alignment it does not know as left.
QVariantList stored(const ResultColumn& c, bool withWidth)
{
    const bool knownAlign = c.align == 1 || c.align == 4 || c.align == 7;
    // The order matters twice: it must match the keys in saving() and the columns of the INSERT in
    // save(). Without widths the last value is an invalid QVariant, which becomes a JSON null or
    // an SQL NULL.
    return {c.field.trimmed(), c.title.trimmed(), knownAlign ? c.align : 1, c.format.trimmed(),
            int(c.shown), int(c.summed), int(c.merged), withWidth ? QVariant(c.width) : QVariant()};
}

// The call of the set's function that keeps them, for an administrator.
db::Connection::Statement saving(int typeId, const QList<ResultColumn>& columns, bool withWidth)
{
    static const QStringList keys{QStringLiteral("field"), QStringLiteral("title"), QStringLiteral("align"), QStringLiteral("format"),
                                  QStringLiteral("shown"), QStringLiteral("summed"), QStringLiteral("merged"), QStringLiteral("width")};
    QJsonArray rows;
    for (const ResultColumn& c : columns) {
        const QVariantList values = stored(c, withWidth);
        QJsonObject row;
        for (qsizetype k = 0; k < keys.size(); ++k)
            row.insert(keys.at(k), QJsonValue::fromVariant(values.at(k)));
        rows.append(row);
    }
    // The whole list travels as one text parameter that the database casts to jsonb.
    return {QStringLiteral("SELECT api.save_result_columns(?, CAST(? AS jsonb))"),
            {typeId, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}};
}

} // namespace

void save(db::Connection& connection, int typeId, const QList<ResultColumn>& columns, bool withWidth)
{
    const auto programSql = [&] {
        // The old rows go first, because the new ones are numbered from 1 again. Rows with another
        // fIsDefault are left alone.
        connection.execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = ? AND fIsDefault = 1"), {typeId});
        for (int j = 0; j < columns.size(); ++j) {
            connection.execute(
                QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat,"
                               " fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                QVariantList{typeId, j + 1} + stored(columns.at(j), withWidth));
        }
    };
    // Hands over both forms of the same save; a change to one has to be made in the other.
    SetWrites::of(connection).send(connection, {programSql, {saving(typeId, columns, withWidth)}});
}

} // namespace resultcolumns
