#pragma once

#include "platform/db/RowView.h"

#include <QList>

struct pg_result;

namespace db {

// How a server column's text is read back, from the type the server gives it.
enum class PgValueKind { Text, Integer, Real, Numeric, Boolean, Bytes };

// A row of a result fetched from the server (in text form).
class PgRowView final : public RowView {
public:
    PgRowView(const pg_result* result, const QStringList& columns, const QList<PgValueKind>& kinds)
        : RowView(columns), m_result(result), m_kinds(kinds) {}

    void setRow(int row) { m_row = row; }

    bool isNull(int index) const override;
    QVariant value(int index) const override;
    QString text(int index) const override;
    double number(int index) const override;
    qint64 integer(int index) const override;
    void appendUtf8(int index, QByteArray& to) const override;

    // The kind of value the server's type `oid` reads as.
    static PgValueKind kindOf(unsigned int oid);
    // The value at `row`, `column` of `result`, read as `kind`.
    static QVariant valueAt(const pg_result* result, int row, int column, PgValueKind kind);

private:
    const pg_result* m_result;
    const QList<PgValueKind>& m_kinds;
    int m_row = 0;
};

} // namespace db
