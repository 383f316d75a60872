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
    // What one workbook entry may unpack to, and how many cells one sheet may hold: beyond
    // them a file is refused rather than exhausting memory.
    static constexpr quint64 MaxEntryBytes = quint64(256) << 20;
    static constexpr qint64 MaxCells = 5'000'000;

    // Reads the workbook's sheet list and shared strings; false with the cause, in Chinese,
    // when the file is missing, not a workbook or too large.
    bool open(const QString& path, QString* error = nullptr);

    QStringList sheetNames() const { return m_names; }
    // The named sheet, or nothing (with the cause, in Chinese) when it cannot be read, is
    // damaged or is too large.
    std::optional<SheetTable> sheet(const QString& name, QString* error = nullptr) const;

private:
    QString m_path;
    QStringList m_names;
    QHash<QString, QString> m_partOfSheet;   // sheet name -> zip entry of its XML
    QStringList m_sharedStrings;
};

} // namespace sheet
