#pragma once

#include <QString>

namespace ui { class TableText; }

// Spreadsheet export of a list window: every row (titles, data, 合计) of the columns the window
// shows, in their order, each cell as its stored text; below the title rows, the numbers of
// columns with a number format are written as number cells holding the figure the screen
// shows, with the places and separators it shows, in columns wide enough to show them.
namespace ListExport {

// Writes the list to an .xlsx file. False with the cause when it could not be written; no
// partial file is left and an existing file stays as it was.
bool write(const ui::TableText& grid, const QString& path, QString* error);

// The command 导出到Excel: asks for the file (cancel does nothing), offering the list's name
// and today's date as its name, writes it and says "导出成功!" or why it failed. Returns true
// when the file was written.
bool exportToExcel(const ui::TableText& grid, const QString& msgTitle, const QString& listName);

} // namespace ListExport
