#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace sheet {

// One worksheet as plain texts, row by row from row 0 and column 0. Rows may differ in length;
// a cell beyond a row's end reads as "".
class SheetTable {
public:
    SheetTable() = default;
    explicit SheetTable(QString name) : m_name(std::move(name)) {}

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const;
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    void appendRow(const QStringList& cells) { m_rows.append(cells); }
    const QList<QStringList>& rows() const { return m_rows; }

    // Columns that hold numbers: below the heading rows the writer stores a plain decimal
    // there as a number cell; any other text, and every cell of other columns, as text.
    void setNumberColumn(int col) { m_numberColumns.insert(col); }
    bool isNumberColumn(int col) const { return m_numberColumns.contains(col); }
    void setHeadingRows(int rows) { m_headingRows = rows; }
    int headingRows() const { return m_headingRows; }

    // What a cell held in the file it was read from: a number cell, or a number cell shown as a
    // date (its text the day's serial number, as the file keeps it). Cells not marked are text.
    enum class CellKind : char { Text, Number, Date };
    void setCellKind(int row, int col, CellKind kind);
    CellKind cellKind(int row, int col) const;

    // The spreadsheet number format a number cell is written with ("#,##0.00"); without one a
    // number cell has the General format.
    void setCellFormat(int row, int col, const QString& format) { m_formats.insert(key(row, col), format); }
    QString cellFormat(int row, int col) const { return m_formats.value(key(row, col)); }
    // A column's width in characters of the sheet's font; without one the spreadsheet's default.
    void setColumnWidth(int col, double characters) { m_widths.insert(col, characters); }
    const QHash<int, double>& columnWidths() const { return m_widths; }

    // Cells holding a formula whose result the file does not keep: they read as "", which is
    // not what the formula stands for.
    void markFormulaWithoutResult(int row, int col) { m_formulasWithoutResult.insert(key(row, col)); }
    bool isFormulaWithoutResult(int row, int col) const { return m_formulasWithoutResult.contains(key(row, col)); }

private:
    static qint64 key(int row, int col) { return qint64(row) << 16 | col; }

    QString m_name;
    QList<QStringList> m_rows;
    QSet<int> m_numberColumns;
    int m_headingRows = 0;
    QSet<qint64> m_formulasWithoutResult;
    QList<QByteArray> m_kinds;   // per row, one CellKind a cell, as far as the row's last marked cell
    QHash<qint64, QString> m_formats;
    QHash<int, double> m_widths;
};

} // namespace sheet
