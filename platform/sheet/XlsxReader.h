#pragma once

#include "platform/sheet/SheetTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace sheet {

// Reads the cell texts of .xlsx workbooks: shared, inline and formula strings as text,
// numbers and booleans as the text stored in the file. Styles, formulas and dates as dates
// are not interpreted.
class XlsxReader {
public:
    // Reads the workbook's sheet list and shared strings; false with the cause when the file
    // is missing or not a workbook.
    bool open(const QString& path, QString* error = nullptr);

    QStringList sheetNames() const { return m_names; }
    // The named sheet, or nothing (with the cause) when it cannot be read.
    std::optional<SheetTable> sheet(const QString& name, QString* error = nullptr) const;

private:
    QString m_path;
    QStringList m_names;
    QHash<QString, QString> m_partOfSheet;   // sheet name -> zip entry of its XML
    QStringList m_sharedStrings;
};

} // namespace sheet
