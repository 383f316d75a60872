/*
 * Turns a list of tables into one .xlsx workbook through libxlsxwriter and moves it over the
 * target in a single rename. Control runs from write() down through workbook, sheet and cell, and
 * the first failure comes back up as false with its cause in `error`. The sheets of a workbook
 * share one Formats object, so a number format used in several of them is created once. The file
 * is put together in workbook_close, so the rename has to come after it.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <xlsxwriter.h>

namespace sheet {

namespace {

QString lxwCause(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

// The value of a cell of a number column when its text is a plain decimal.
std::optional<double> numberIn(const QString& text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plainDecimal.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// The workbook's formats: text "@" for every text cell, and one for each number format used.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : m_workbook(workbook)
    {
        m_text = workbook_add_format(workbook);
        format_set_num_format_index(m_text, 49);   // the built-in text format "@"
    }
    lxw_format* text() const { return m_text; }
    // Nothing for the General format.
    lxw_format* number(const QString& code)
    {
        if (code.isEmpty())
            return nullptr;
        // A code not met before gets a null entry here, and the reference lets the new format be
        // stored in that same entry.
        lxw_format*& format = m_numbers[code];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    }

private:
    lxw_workbook* m_workbook;
    lxw_format* m_text = nullptr;
    QHash<QString, lxw_format*> m_numbers;
};

lxw_error writeCell(lxw_worksheet* worksheet, const SheetTable& table, int row, int col, Formats& formats)
{
    const QString& cell = table.rows().at(row).at(col);
    // Anything but a plain decimal falls through to the text branch, even in a number column, so
    // "n/a" there is kept as written, while "000123" becomes the number 123.
    if (row >= table.headingRows() && table.isNumberColumn(col)) {
        if (const std::optional<double> number = numberIn(cell))
            return worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(col), *number,
                                          formats.number(table.cellFormat(row, col)));
    }
    const QByteArray text = cell.toUtf8();
    return text.isEmpty() ? worksheet_write_blank(worksheet, lxw_row_t(row), lxw_col_t(col), formats.text())
                          : worksheet_write_string(worksheet, lxw_row_t(row), lxw_col_t(col), text.constData(), formats.text());
}

// Fills one worksheet; false when libxlsxwriter refused a cell.
bool writeSheet(lxw_worksheet* worksheet, const SheetTable& table, Formats& formats, QString* error)
{
    for (auto width = table.columnWidths().cbegin(); width != table.columnWidths().cend(); ++width)
        worksheet_set_column(worksheet, lxw_col_t(width.key()), lxw_col_t(width.key()), width.value(), nullptr);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QStringList& cells = table.rows().at(row);
        for (int col = 0; col < cells.size(); ++col) {
            const lxw_error code = writeCell(worksheet, table, row, col, formats);
            if (code != LXW_NO_ERROR) {
                if (error)
                    *error = lxwCause(code);
                return false;
            }
        }
    }
    return true;
}

bool writeWorkbook(const QString& fileName, const QList<SheetTable>& sheets, QString* error)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(fileName).constData());
    if (!workbook) {
        if (error)
            *error = lxwCause(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    Formats formats(workbook);
    bool ok = true;
    for (const SheetTable& table : sheets) {
        const QByteArray name = table.name().toUtf8();
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
        if (!worksheet) {
            // A null worksheet carries no reason, so the name is validated again to get one.
            if (error)
                *error = lxwCause(workbook_validate_sheet_name(workbook, name.constData()));
            ok = false;
            break;
        }
        if (!(ok = writeSheet(worksheet, table, formats, error)))
            break;
    }
    // Closing also frees the workbook; a refused sheet still needs it.
    const lxw_error closed = workbook_close(workbook);
    // A cause already set by a refused sheet is kept; the result of closing counts only when every
    // sheet was written.
    if (ok && closed != LXW_NO_ERROR) {
        if (error)
            *error = lxwCause(closed);
        ok = false;
    }
    return ok;
}

} // namespace

QString XlsxWriter::withSuffix(const QString& path)
{
    // Only the last suffix counts: "a.XLSX" stays as it is, "a.xls" becomes "a.xls.xlsx".
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? path
                                                                                              : path + QStringLiteral(".xlsx");
}

bool XlsxWriter::write(const QString& path, const QList<SheetTable>& sheets, QString* error)
{
    const QFileInfo target(path);
    // Being in the target's directory keeps the rename within one file system.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) {
        if (error)
            *error = os::systemReason(temporary);
        return false;
    }
    // From here only the name is used, as libxlsxwriter opens the file itself. The destructor
    // still deletes the file, which clears up after each failing return below.
    temporary.close();
    if (!writeWorkbook(temporary.fileName(), sheets, error))
        return false;
    // QTemporaryFile creates its file for the owner alone, and the rename would carry that over to
    // the target.
    temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::error_code renamed;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).constData(),
                            QFile::encodeName(target.absoluteFilePath()).constData(), renamed);
    if (renamed) {
        if (error)
            *error = os::systemReason(renamed);
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace sheet
