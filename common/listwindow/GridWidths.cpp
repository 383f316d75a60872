#include "common/listwindow/GridWidths.h"

#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/ui/ColumnWidths.h"
#include "platform/ui/PromptService.h"

#include <exception>

namespace gridwidths {

namespace {

void showPlain(const std::exception& e)
{
    ui::prompts().message(QString::fromUtf8(e.what()), ui::prompts().defaultTitle(), ui::Icon::None);
}

} // namespace

// A server gets every row in one exchange, not one each.
void store(db::Connection& connection, const QString& key, const ui::ColumnWidths& grid, int type)
{
    QList<db::Connection::Statement> writes;
    writes.reserve(grid.columnCount() + 1);
    writes.append({QStringLiteral("DELETE FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = ?"), {key, type}});
    for (int col = 0; col < grid.columnCount(); ++col)
        writes.append({QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) "
                                      "VALUES (?, ?, ?, ?)"),
                        {key, grid.columnWidthTwips(col), col, type}});
    connection.executeAll(writes);
}

bool apply(db::Connection& connection, const QString& key, ui::ColumnWidths& grid, int type)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fsequence, fwidth FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = ? "
                       "ORDER BY fsequence"),
        {key, type});
    if (rs.recordCount() == 0) {
        store(connection, key, grid, 0);
        return false;
    }
    const int usable = std::min(rs.recordCount(), grid.columnCount());
    for (int i = 0; i < usable; ++i) {
        const int col = rs.row(i).at(0).toInt();
        if (col >= 0 && col < grid.columnCount())
            grid.setColumnWidthTwips(col, rs.row(i).at(1).toInt());
    }
    return true;
}

bool saveWidth(const QString& key, const ui::ColumnWidths& grid, int type)
{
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
