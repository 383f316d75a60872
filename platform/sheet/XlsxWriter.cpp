#include "platform/sheet/XlsxWriter.h"

#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFileInfo>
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

lxw_error writeCell(lxw_worksheet* worksheet, const SheetTable& table, int row, int col, lxw_format* textFormat)
{
    const QString& cell = table.rows().at(row).at(col);
    if (row >= table.headingRows() && table.isNumberColumn(col)) {
        if (const std::optional<double> number = numberIn(cell))
            return worksheet_write_number(worksheet, lxw_row_t(row), lxw_col_t(col), *number, nullptr);
    }
    const QByteArray text = cell.toUtf8();
    return text.isEmpty() ? worksheet_write_blank(worksheet, lxw_row_t(row), lxw_col_t(col), textFormat)
                          : worksheet_write_string(worksheet, lxw_row_t(row), lxw_col_t(col), text.constData(), textFormat);
}

// Fills one worksheet; false when libxlsxwriter refused a cell.
bool writeSheet(lxw_worksheet* worksheet, const SheetTable& table, lxw_format* textFormat, QString* error)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        const QStringList& cells = table.rows().at(row);
        for (int col = 0; col < cells.size(); ++col) {
            const lxw_error code = writeCell(worksheet, table, row, col, textFormat);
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
    lxw_format* textFormat = workbook_add_format(workbook);
    format_set_num_format_index(textFormat, 49);   // the built-in text format "@"
    bool ok = true;
    for (const SheetTable& table : sheets) {
        const QByteArray name = table.name().toUtf8();
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
        if (!worksheet) {
            if (error)
                *error = lxwCause(workbook_validate_sheet_name(workbook, name.constData()));
            ok = false;
            break;
        }
        if (!(ok = writeSheet(worksheet, table, textFormat, error)))
            break;
    }
    // Closing also frees the workbook; a refused sheet still needs it.
    const lxw_error closed = workbook_close(workbook);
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
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? path
                                                                                              : path + QStringLiteral(".xlsx");
}

bool XlsxWriter::write(const QString& path, const QList<SheetTable>& sheets, QString* error)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) {
        if (error)
            *error = os::systemReason(temporary);
        return false;
    }
    temporary.close();
    if (!writeWorkbook(temporary.fileName(), sheets, error))
        return false;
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
