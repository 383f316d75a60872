#pragma once

#include "platform/sheet/SheetTable.h"

#include <QList>
#include <QString>

namespace sheet {

// Writes .xlsx workbooks in which every cell is text (number format "@"), so codes such as
// 000123 keep their leading zeros.
class XlsxWriter {
public:
    // Writes the sheets, in order, to `path`. The workbook is written under a temporary name
    // beside the target and renamed over it only when complete, so a failure leaves neither a
    // partial file nor a changed old one. On failure returns false and sets `error` to the cause.
    static bool write(const QString& path, const QList<SheetTable>& sheets, QString* error = nullptr);
};

} // namespace sheet
