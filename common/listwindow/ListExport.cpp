/*
 * Copies a list grid into one spreadsheet table and writes it out as a file. The writing step
 * picks the visible columns, then walks them one at a time, storing cells and measuring the widest
 * text so that the column's width is set once its rows are done. The command around it deals with
 * the operator: it asks for a file, runs the writing step under a busy cursor and reports the
 * outcome.
 */
#include "common/listwindow/ListExport.h"

#include "platform/sheet/SheetFigure.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/TableText.h"

namespace ListExport {

namespace {

// The room a column leaves beside its widest text, in characters.
constexpr double kWidthMargin = 2;

// The cell of a number column below the headings: the figure the screen shows, with its places.
QString numberCell(sheet::SheetTable& table, int row, int col, const ui::DisplayFormat& format, const QString& text)
{
    // Text that yields no figure goes into the cell unchanged and gets no cell format, even in a
    // number column.
    const std::optional<ui::DisplayFormat::SheetFigure> figure = format.sheetFigure(text);
    if (!figure)
        return text;
    table.setCellFormat(row, col, figure->format);
    return sheet::figureText(figure->value);
}

} // namespace

bool write(const ui::TableText& grid, const QString& path, QString* error)
{
    // Sheet columns are numbered without gaps: with grid columns 0 and 2 visible, grid column 2
    // becomes sheet column 1. Hence i addresses the table and shown.at(i) the grid.
    QList<int> shown;
    for (int col = 0; col < grid.columnCount(); ++col)
        if (!grid.isColumnHidden(col))
            shown << col;
    sheet::SheetTable table;
    table.setHeadingRows(grid.headingRowCount());
    for (int i = 0; i < shown.size(); ++i) {
        const ui::DisplayFormat format = ui::DisplayFormat::parse(grid.columnFormat(shown.at(i)));
        const bool figures = grid.isNumberColumn(shown.at(i));
        if (figures)
            table.setNumberColumn(i);
        int widest = 0;
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QString text = grid.text(row, shown.at(i));
            // Heading rows stay text even above a number column, since their captions are not
            // figures.
            const bool figure = figures && row >= table.headingRows();
            table.setCell(row, i, figure ? numberCell(table, row, i, format, text) : text);
            // The width is measured on the formatted text, because the cell itself holds the bare
            // figure, which can be shorter than what is displayed.
            widest = std::max(widest, sheet::charsOf(figure ? format.apply(text) : text));
        }
        table.setColumnWidth(i, widest + kWidthMargin);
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
        // The inner block ends the busy cursor before the result message appears.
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
