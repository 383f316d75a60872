/*
 * Turns a libpq result into the program's rows: each column's type id picks a kind, by which
 * PgRowView reads that column's cells from the server's text.
 */
#include "platform/db/server/PgResult.h"

namespace db {

QStringList PgResult::columns() const
{
    QStringList columns;
    for (int i = 0; i < PQnfields(get()); ++i)
        columns << QString::fromUtf8(PQfname(get(), i));
    return columns;
}

QList<PgValueKind> PgResult::kinds() const
{
    QList<PgValueKind> kinds;
    for (int i = 0; i < PQnfields(get()); ++i)
        kinds << PgRowView::kindOf(PQftype(get(), i));
    return kinds;
}

Recordset PgResult::recordset() const
{
    // Found once per column, before the rows: an int4 column is Integer, so its text "42" reads as
    // the number 42.
    const QList<PgValueKind> kinds = this->kinds();
    const int count = int(kinds.size());
    QList<QVariantList> rows;
    rows.reserve(PQntuples(get()));
    for (int r = 0; r < PQntuples(get()); ++r) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c)
            row << PgRowView::valueAt(get(), r, c, kinds.at(c));
        rows << std::move(row);
    }
    return Recordset(columns(), std::move(rows));
}

} // namespace db
