#include "common/listwindow/ListExport.h"

#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/TableText.h"

namespace ListExport {

bool write(const ui::TableText& grid, const QString& path, QString* error)
{
    QList<int> shown;
    for (int col = 0; col < grid.columnCount(); ++col)
        if (!grid.isColumnHidden(col))
            shown << col;
    sheet::SheetTable table;
    table.setHeadingRows(grid.headingRowCount());
    for (int i = 0; i < shown.size(); ++i)
        if (grid.isNumberColumn(shown.at(i)))
            table.setNumberColumn(i);
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int col : std::as_const(shown))
            cells << grid.text(row, col);
        table.appendRow(cells);
    }
    return sheet::XlsxWriter::write(path, {table}, error);
}

bool exportToExcel(const ui::TableText& grid, const QString& msgTitle, const QString& listName)
{
    ui::FileRequest request;
    request.title = QStringLiteral("导出到Excel");
    request.filter = QStringLiteral("Excel文件(*.xlsx)|*.xlsx");
    request.suggestedName = ui::datedFileName(listName, QStringLiteral("xlsx"));
    const QString chosen = ui::prompts().saveExport(request);
    if (chosen.trimmed().isEmpty())
        return false;
    const QString path = sheet::XlsxWriter::withSuffix(chosen);
    QString error;
    bool written = false;
    {
        ui::BusyCursor busy;
        written = write(grid, path, &error);
    }
    if (written)
        ui::prompts().message(QStringLiteral("导出成功!"), msgTitle, ui::Icon::Information);
    else
        ui::prompts().message(QStringLiteral("导出失败:") + error + QStringLiteral("\n请换一个可以写入的文件夹或文件名再导出。"),
                              msgTitle, ui::Icon::Critical);
    return written;
}

} // namespace ListExport
