#pragma once

#include <QString>

namespace ui { class TableText; }

// Writes a journal list to an .xlsx file: every row, heading and 合计 rows included, and every
// column after the hidden bill id, so column A holds the line ids and column B the bill numbers.
// Every cell is stored as text.
class JournalExport {
public:
    // False with the cause when the file could not be written; an existing file then stays.
    static bool write(const ui::TableText& grid, const QString& path, QString* error);
    // Asks for the file (.xlsx added when missing), writes it and says how it went; false when
    // cancelled or not written.
    static bool saveAs(const ui::TableText& grid, const QString& msgTitle);
};
