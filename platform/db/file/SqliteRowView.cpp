/*
 * Reads columns from the row a SQLite statement currently stands on, choosing each conversion by
 * the storage class of that value, not by a declared column type. Each accessor first hands the
 * index to check(), then asks for the type before fetching, because a fetch that converts the
 * value leaves its reported type undefined.
 */
#include "platform/db/file/SqliteRowView.h"

#include <sqlite3.h>

namespace db {

bool SqliteRowView::isNull(int index) const
{
    check(index);
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

QVariant SqliteRowView::value(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT:
        return QVariant(text(index));
    case SQLITE_BLOB: {
        // The pointer is only good until the statement moves on, so the QByteArray constructor
        // copies the bytes out.
        const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return QVariant();
    }
}

QString SqliteRowView::text(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return realText(sqlite3_column_double(m_stmt, index));
    default:
        // Blobs land here as well as text; the byte count sets the length, so embedded zero bytes
        // do not cut it short.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index)),
                                 sqlite3_column_bytes(m_stmt, index));
    }
}

double SqliteRowView::number(int index) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT: {
        bool ok = false;
        // The whole text must be a number: "12.5" gives 12.5, but "12abc" gives 0.0.
        const double d = text(index).toDouble(&ok);
        return ok ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

qint64 SqliteRowView::integer(int index) const
{
    check(index);
    if (sqlite3_column_type(m_stmt, index) == SQLITE_INTEGER)
        return sqlite3_column_int64(m_stmt, index);
    // Stored integers returned above skip the detour through double, which would round them beyond
    // 2^53. Here a real 2.9 becomes 2, the text "7" becomes 7 and null becomes 0.
    return qint64(number(index));
}

void SqliteRowView::appendUtf8(int index, QByteArray& to) const
{
    check(index);
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        to += QByteArray::number(sqlite3_column_int64(m_stmt, index));
        return;
    case SQLITE_TEXT:
        to.append(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index)), sqlite3_column_bytes(m_stmt, index));
        return;
    default:
        // Reals and blobs are left to the base class.
        RowView::appendUtf8(index, to);
    }
}

} // namespace db
