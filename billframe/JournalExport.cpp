/*
 * Copies the texts of a journal list into a sheet table and writes it as a workbook. The
 * interactive entry asks for a path, completes it, calls the plain write under a busy cursor and
 * reports the result.
 */
#include "billframe/JournalExport.h"

#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/TableText.h"

#include <QFileInfo>

bool JournalExport::write(const ui::TableText& grid, const QString& path, QString* error)
{
    sheet::SheetTable table;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col = 1; col < grid.columnCount(); ++col)
            cells << grid.text(row, col);
        table.appendRow(cells);
    }
    return sheet::XlsxWriter::write(path, {table}, error);
}

bool JournalExport::saveAs(const ui::TableText& grid, const QString& msgTitle)
{
    QString path = ui::prompts().saveFile({QString(), QStringLiteral("Excel文件(*.xlsx)|*.xlsx"), QString(), QString(), true});
    if (path.trimmed().isEmpty())
        return false;
    // The ending is added, not exchanged: list.xls becomes list.xls.xlsx, while list.XLSX stays as
    // it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    QString error;
    bool written = false;
    {
        // Lives only in this block, so it is gone before the message appears.
        ui::BusyCursor busy;
        written = write(grid, path, &error);
    }
    if (written)
        ui::prompts().message(QStringLiteral("导出成功!"), msgTitle, ui::Icon::Information);
    else
        ui::prompts().message(QStringLiteral("导出失败:") + error, msgTitle, ui::Icon::Critical);
    return written;
}
