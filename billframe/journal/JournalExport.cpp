/*
 * Copies the texts of a table, heading rows included, into a single sheet without column 0, and
 * passes on the writer's result and error.
 */
#include "billframe/journal/JournalExport.h"

#include "platform/sheet/XlsxWriter.h"
#include "platform/ui/TableText.h"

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
