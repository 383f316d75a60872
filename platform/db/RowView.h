#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

namespace db {

// The current row of a streaming read, read straight from the statement: nothing is copied
// until a value is asked for. Valid only inside the callback that receives it. Callers look
// a column up by name once (indexOf) and then read by index.
class RowView {
public:
    RowView(sqlite3_stmt* stmt, const QStringList& columns) : m_stmt(stmt), m_columns(columns) {}

    int fieldCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    // Without regard to case; -1 when there is none.
    int indexOf(const QString& name) const;
    // As indexOf, but a missing name throws DbError, as a misspelt field should.
    int column(const QString& name) const;

    bool isNull(int index) const;
    QVariant value(int index) const;    // NULL reads as an invalid QVariant
    QString text(int index) const;      // NULL reads as ""
    double number(int index) const;     // NULL or a text that is not a number reads as 0
    qint64 integer(int index) const;    // likewise

private:
    void check(int index) const;

    sqlite3_stmt* m_stmt;
    const QStringList& m_columns;
};

} // namespace db
