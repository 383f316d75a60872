#pragma once

#include "platform/sheet/SheetTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sheet {

// Reads the cell texts of .xlsx workbooks: shared, inline and formula strings as text,
// booleans as the text stored in the file, numbers as figureText writes them (9.8000000000000007
// reads as "9.8"). Number cells are marked in the table as numbers, or as dates where their
// style shows a date (the text stays the serial number); other styles and formulas are not
// interpreted, and a formula without a saved result is marked in the table. Every part is streamed from the zip, so memory follows the cells read, not the
// size of the XML. A damaged workbook (a text reference that leads nowhere, a cut or missing
// part, a document type declaration) is refused, never read as other data.
class XlsxReader {
public:
    // What one workbook entry may unpack to, and how many cells one sheet may hold: beyond
    // them a file is refused rather than read for minutes or exhausting memory.
    static constexpr quint64 MaxEntryBytes = quint64(256) << 20;
    static constexpr qint64 MaxCells = 5'000'000;

    // Told, while a part is read, how many of its unpacked bytes are done out of how many;
    // returning false stops the read, which then fails with Cancelled as its cause.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    static const QString Cancelled;

    // Reads the workbook's sheet list and shared strings; false with the cause, in Chinese,
    // when the file is missing, not a workbook, damaged or too large.
    bool open(const QString& path, QString* error = nullptr, const Progress& progress = {});

    QStringList sheetNames() const { return m_names; }
    // The named sheet, or nothing (with the cause, in Chinese) when it cannot be read, is
    // damaged or is too large.
    std::optional<SheetTable> sheet(const QString& name, QString* error = nullptr, const Progress& progress = {}) const;

private:
    QString m_path;
    QStringList m_names;
    QHash<QString, QString> m_partOfSheet;   // sheet name -> zip entry of its XML
    std::optional<QStringList> m_sharedStrings;   // nothing: the workbook has no such part
    QList<bool> m_dateStyles;                     // by cell style index
};

} // namespace sheet
