#pragma once

#include <QList>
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

private:
    QString m_name;
    QList<QStringList> m_rows;
};

} // namespace sheet
