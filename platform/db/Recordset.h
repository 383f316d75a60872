#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QList>

namespace db {

// A client-side, fully fetched result: rows are read once, then browsed freely.
// A NULL column reads as an invalid QVariant, distinct from an empty text.
class Recordset {
public:
    Recordset() = default;
    Recordset(QStringList columns, QList<QVariantList> rows);

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    QString fieldName(int index) const { return m_columns.value(index); }
    // Index of a column by name, without regard to case; -1 when there is none.
    int indexOf(const QString& name) const;
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }

    bool eof() const { return m_pos >= recordCount() || recordCount() == 0; }
    bool bof() const { return m_pos < 0 || recordCount() == 0; }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = recordCount() - 1; }
    void moveNext() { if (m_pos < recordCount()) ++m_pos; }
    void movePrevious() { if (m_pos >= 0) --m_pos; }
    void move(int row) { m_pos = row; }

    // Values of the current row. Unknown names throw DbError, as a misspelt field should.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString text(const QString& name) const;          // NULL reads as ""
    qint64 integer(const QString& name) const;        // NULL or non-number reads as 0
    double number(const QString& name) const;         // NULL or non-number reads as 0

    const QVariantList& row(int index) const { return m_rows.at(index); }
    const QList<QVariantList>& rows() const& { return m_rows; }
    // A record set about to go away hands out its rows, not a reference into itself.
    QList<QVariantList> rows() const&& { return m_rows; }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    int m_pos = 0;
};

} // namespace db
