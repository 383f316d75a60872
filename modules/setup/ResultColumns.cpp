#include "modules/setup/ResultColumns.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace resultcolumns {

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
    for (const QVariantList& row : rs.rows()) {
        out.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toInt(), row.at(3).toString(),
                    row.at(4).toInt() == 1, row.at(5).toInt() == 1, row.at(6).toInt() == 1, row.at(7).toInt()});
    }
    return out;
}

void save(db::Connection& connection, int typeId, const QList<ResultColumn>& columns, bool withWidth)
{
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = ? AND fIsDefault = 1"), {typeId});
    for (int j = 0; j < columns.size(); ++j) {
        const ResultColumn& c = columns.at(j);
        const bool knownAlign = c.align == 1 || c.align == 4 || c.align == 7;
        connection.execute(
            QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat,"
                           " fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {typeId, j + 1, c.field.trimmed(), c.title.trimmed(), knownAlign ? c.align : 1, c.format.trimmed(),
             int(c.shown), int(c.summed), int(c.merged), withWidth ? QVariant(c.width) : QVariant()});
    }
    transaction.commit();
}

} // namespace resultcolumns
