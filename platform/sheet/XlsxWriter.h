#pragma once

#include "platform/sheet/SheetTable.h"

#include <QList>
#include <QString>

namespace sheet {

// Writes .xlsx workbooks. A plain decimal in a number column of the table (below its heading
// rows) becomes a number cell, so that a spreadsheet sums and sorts it, shown in the number
// format the table gives the cell; every other cell is text (number format "@"), so codes such
// as 000123 keep their leading zeros. Columns get the widths the table gives them.
class XlsxWriter {
public:
    // Writes the sheets, in order, to `path`. The workbook is written under a temporary name
    // beside the target and renamed over it only when complete, so a failure leaves neither a
    // partial file nor a changed old one. On failure returns false and sets `error` to the cause.
    static bool write(const QString& path, const QList<SheetTable>& sheets, QString* error = nullptr);
    // The path with ".xlsx" added unless it ends so already.
    static QString withSuffix(const QString& path);
};

} // namespace sheet
