/*
 * Fills, reloads and deletes rows of a list grid whose first column holds the record id. Database
 * work runs inside a DbScope, and a DbError is reported with the caller's failure text and turned
 * into a false result. The grid changes only after that work has succeeded.
 */
#include "modules/selfreport/ListRows.h"

#include "modules/selfreport/SelfReportModule.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/FlexGrid.h"

namespace listrows {

int currentDataRow(const ui::FlexGrid& list)
{
    const int row = list.currentRow();
    // A position in the header rows or beyond the last row counts as no selection.
    return row >= list.fixedRows() && row < list.rowCount() ? row : -1;
}

void fill(ui::FlexGrid& list, const QList<QStringList>& rows)
{
    list.beginBulk();
    // Drops the old data rows but keeps the header.
    list.setRowCount(list.fixedRows());
    for (const QStringList& cells : rows) {
        const int row = list.appendRow(QString());
        for (int col = 0; col < cells.size(); ++col)
            list.setText(row, col, cells.at(col));
    }
    list.endBulk();
    // An empty list has no data row to select.
    if (!rows.isEmpty())
        list.setCurrentRow(list.fixedRows());
}

bool reload(ui::FlexGrid& list, const std::function<QList<QStringList>(db::Connection&)>& read, const QString& failure)
{
    selfreport::DbScope scope;
    if (!scope)
        return false;
    QList<QStringList> rows;
    try {
        rows = read(*scope);
    } catch (const db::DbError& e) {
        selfreport::failed(failure, e.message());
        return false;
    }
    fill(list, rows);
    return true;
}

bool deleteCurrent(ui::FlexGrid& list, qint64& currentId, const std::function<void(db::Connection&, qint64)>& remove,
                   const QString& failure)
{
    const int row = currentDataRow(list);
    if (row < 0 || selfreport::tell(QStringLiteral("确定要删除吗?"), ui::Icon::None, ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    // Set before the removal, so the caller has the id even when the deletion fails.
    currentId = list.text(row, 0).toLongLong();
    {
        // The enclosing block ends the scope before the success message is shown.
        selfreport::DbScope scope;
        if (!scope)
            return false;
        try {
            remove(*scope, currentId);
        } catch (const db::DbError& e) {
            selfreport::failed(failure, e.message());
            return false;
        }
    }
    selfreport::tell(QStringLiteral("删除成功!"), ui::Icon::Information);
    list.removeRow(row);
    return true;
}

} // namespace listrows
