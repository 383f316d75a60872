#include "common/listwindow/GridWidths.h"

#include "common/FunctionCall.h"
#include "common/Session.h"
#include "common/SetWrites.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/ColumnWidths.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <exception>

namespace gridwidths {

namespace {

void showPlain(const std::exception& e)
{
    ui::prompts().message(QString::fromUtf8(e.what()), ui::prompts().defaultTitle(), ui::Icon::None);
}

QList<int> widthsOf(const ui::ColumnWidths& grid)
{
    QList<int> widths;
    for (int col = 0; col < grid.columnCount(); ++col)
        widths << grid.columnWidthTwips(col);
    return widths;
}

// The widths this program last read or wrote for a set, key and type, so that a window closed
// as it was shown writes nothing.
QHash<QString, QList<int>>& known()
{
    static QHash<QString, QList<int>> widths;
    return widths;
}

QString knownKey(const QString& setName, const QString& key, int type)
{
    return setName + QLatin1Char('\n') + key + QLatin1Char('\n') + QString::number(type);
}

// The presets are recorded the first time a grid's widths are asked for and replace whatever is
// kept: where the answer to their write was lost, the next look finds them in or writes them
// again, so the operator has nothing to do and is told nothing.
void storePresets(db::Connection& connection, const QString& key, const ui::ColumnWidths& grid)
{
    try {
        store(connection, key, grid, 0);
    } catch (const db::DbError& e) {
        if (e.kind() != db::DbError::Kind::OutcomeUnknown)
            throw;
    }
}

} // namespace

// The operator's own setting, which holds up no other program's work on a server.
void store(db::Connection& connection, const QString& key, const ui::ColumnWidths& grid, int type)
{
    const QList<int> widths = widthsOf(grid);
    QStringList widthTexts;
    QList<db::Connection::Statement> writes;
    writes.append({QStringLiteral("DELETE FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = ?"), {key, type}});
    for (qsizetype col = 0; col < widths.size(); ++col) {
        widthTexts << QString::number(widths.at(col));
        writes.append({QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) VALUES (?, ?, ?, ?)"),
                       {key, widths.at(col), col, type}});
    }
    const db::Connection::Statement call{QStringLiteral("SELECT api.store_widths(?, ?, CAST(? AS integer[]))"),
                                         {key, type, FunctionCall::arrayOf(widthTexts)}};
    SetWrites::of(connection).send(connection, {[&] { connection.executeAll(writes); }, {call}, {}, db::Connection::Writing::Aside});
    known().insert(knownKey(connection.filePath(), key, type), widths);
}

db::Connection::Statement reading(const QString& key, int type)
{
    // The presets come too: they are recorded only where there are none yet.
    return {QStringLiteral("SELECT ftype, fsequence, fwidth FROM t_GS_tableInfo WHERE ftablename = ? AND ftype IN (?, 0) "
                           "ORDER BY ftype, fsequence"),
            {key, type}};
}

bool apply(db::Connection& connection, const QString& key, ui::ColumnWidths& grid, int type)
{
    const db::Connection::Statement read = reading(key, type);
    const db::Recordset rs = connection.query(read.sql, read.params);
    if (applyStored(connection.filePath(), key, grid, type, rs))
        return true;
    if (!holdsPresets(rs))
        storePresets(connection, key, grid);
    return false;
}

bool applyStored(const QString& setName, const QString& key, ui::ColumnWidths& grid, int type, const db::Recordset& stored)
{
    QList<QVariantList> rows;
    for (const QVariantList& row : stored.rows())
        if (row.at(0).toInt() == type)
            rows << row;
    if (rows.isEmpty())
        return false;
    const int usable = std::min(int(rows.size()), grid.columnCount());
    for (int i = 0; i < usable; ++i) {
        const int col = rows.at(i).at(1).toInt();
        if (col >= 0 && col < grid.columnCount())
            grid.setColumnWidthTwips(col, rows.at(i).at(2).toInt());
    }
    known().insert(knownKey(setName, key, type), widthsOf(grid));
    return true;
}

bool holdsPresets(const db::Recordset& stored)
{
    const QList<QVariantList>& rows = stored.rows();
    return std::any_of(rows.cbegin(), rows.cend(), [](const QVariantList& row) { return row.at(0).toInt() == 0; });
}

bool saveWidth(const QString& key, const ui::ColumnWidths& grid, int type)
{
    const auto stored = known().constFind(knownKey(session().stockFile(), key, type));
    if (stored != known().cend() && *stored == widthsOf(grid))
        return true;
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    try {
        store(*scope, key, grid, type);
        return true;
    } catch (const std::exception& e) {
        showPlain(e);
        return false;
    }
}

bool getWidth(const QString& key, ui::ColumnWidths& grid, int type, const db::Recordset& stored)
{
    if (applyStored(session().stockFile(), key, grid, type, stored))
        return true;
    if (holdsPresets(stored))
        return false;
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    try {
        storePresets(*scope, key, grid);
    } catch (const std::exception& e) {
        showPlain(e);
    }
    return false;
}

bool getWidth(const QString& key, ui::ColumnWidths& grid, int type)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    try {
        return apply(*scope, key, grid, type);
    } catch (const std::exception& e) {
        showPlain(e);
        return false;
    }
}

} // namespace gridwidths
