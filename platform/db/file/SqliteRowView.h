/*
 * Gives RowView its SQLite form: a light view that reads columns straight from the statement and
 * keeps no values of its own.
 */
#pragma once

#include "platform/db/RowView.h"

struct sqlite3_stmt;

namespace db {

// A row of an SQLite statement that is stepping.
class SqliteRowView final : public RowView {
public:
    SqliteRowView(sqlite3_stmt* stmt, const QStringList& columns) : RowView(columns), m_stmt(stmt) {}

    bool isNull(int index) const override;
    QVariant value(int index) const override;
    QString text(int index) const override;
    double number(int index) const override;
    qint64 integer(int index) const override;
    void appendUtf8(int index, QByteArray& to) const override;

private:
    // Borrowed: the view neither steps nor finalizes it.
    sqlite3_stmt* m_stmt;
};

} // namespace db
