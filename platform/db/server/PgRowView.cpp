#include "platform/db/server/PgRowView.h"

#include <libpq-fe.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

namespace db {

namespace {

// Type ids of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

double realOf(const char* text)
{
    // The server writes a real as digits or as NaN, Infinity or -Infinity, all read here without
    // the locale; a value beyond a double's range is left to the C library, which makes it the
    // infinity or the zero of its sign.
    const char* end = text + std::strlen(text);
    double value = 0;
    if (const auto [at, error] = std::from_chars(text, end, value); error == std::errc() && at == end)
        return value;
    return std::strtod(text, nullptr);
}

// Every session asks for a double's shortest digits that read back as it (extra_float_digits
// above 0), which the server writes with an exponent only when the number is very large or very
// small: a text of digits, a point and a sign alone is already the plain decimal a real shows as,
// but for the negative zero, which shows as 0.
bool plainDecimal(const char* text, int length)
{
    if (length == 2 && text[0] == '-' && text[1] == '0')
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if ((c < '0' || c > '9') && c != '.' && c != '-')
            return false;
    }
    return length > 0;
}

QByteArray bytesOf(const char* text)
{
    size_t length = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    const QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(length));
    PQfreemem(raw);
    return bytes;
}

} // namespace

PgValueKind PgRowView::kindOf(unsigned int oid)
{
    switch (oid) {
    case kBool:
        return PgValueKind::Boolean;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return PgValueKind::Integer;
    case kFloat4:
    case kFloat8:
        return PgValueKind::Real;
    case kNumeric:
        return PgValueKind::Numeric;
    case kBytea:
        return PgValueKind::Bytes;
    default:
        return PgValueKind::Text;
    }
}

QVariant PgRowView::valueAt(const pg_result* result, int row, int column, PgValueKind kind)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    switch (kind) {
    case PgValueKind::Integer:
        return QVariant(qint64(std::strtoll(text, nullptr, 10)));
    case PgValueKind::Boolean:
        return QVariant(qint64(text[0] == 't' ? 1 : 0));
    case PgValueKind::Real:
        return QVariant(realOf(text));
    case PgValueKind::Numeric: {
        // A sum of whole numbers stays whole, as it does in a file.
        bool whole = false;
        const qint64 n = QByteArray::fromRawData(text, qsizetype(qstrlen(text))).toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(realOf(text));
    }
    case PgValueKind::Bytes:
        return QVariant(bytesOf(text));
    case PgValueKind::Text:
        break;
    }
    return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
}

bool PgRowView::isNull(int index) const
{
    check(index);
    return PQgetisnull(m_result, m_row, index);
}

QVariant PgRowView::value(int index) const
{
    check(index);
    return valueAt(m_result, m_row, index, m_kinds.at(index));
}

QString PgRowView::text(int index) const
{
    check(index);
    if (PQgetisnull(m_result, m_row, index))
        return QString();
    // The server's own text where it is what the value reads as, without the round through a
    // QVariant: a report turns every cell of its lines into text.
    const char* text = PQgetvalue(m_result, m_row, index);
    switch (m_kinds.at(index)) {
    case PgValueKind::Text:
        return QString::fromUtf8(text, PQgetlength(m_result, m_row, index));
    case PgValueKind::Integer:
        return QString::fromLatin1(text, PQgetlength(m_result, m_row, index));
    case PgValueKind::Real: {
        const int length = PQgetlength(m_result, m_row, index);
        return plainDecimal(text, length) ? QString::fromLatin1(text, length) : realText(realOf(text));
    }
    case PgValueKind::Numeric:
        return realText(value(index).toDouble());
    default:
        return value(index).toString();
    }
}

double PgRowView::number(int index) const
{
    check(index);
    if (PQgetisnull(m_result, m_row, index))
        return 0.0;
    const char* text = PQgetvalue(m_result, m_row, index);
    switch (m_kinds.at(index)) {
    case PgValueKind::Integer:
    case PgValueKind::Real:
    case PgValueKind::Numeric:
        return realOf(text);
    case PgValueKind::Boolean:
        return text[0] == 't' ? 1.0 : 0.0;
    default: {
        bool ok = false;
        const double d = QString::fromUtf8(text).toDouble(&ok);
        return ok ? d : 0.0;
    }
    }
}

qint64 PgRowView::integer(int index) const
{
    check(index);
    if (m_kinds.at(index) == PgValueKind::Integer && !PQgetisnull(m_result, m_row, index))
        return std::strtoll(PQgetvalue(m_result, m_row, index), nullptr, 10);
    return qint64(number(index));
}

void PgRowView::appendUtf8(int index, QByteArray& to) const
{
    check(index);
    if (PQgetisnull(m_result, m_row, index))
        return;
    const PgValueKind kind = m_kinds.at(index);
    const char* text = PQgetvalue(m_result, m_row, index);
    const int length = PQgetlength(m_result, m_row, index);
    if (kind == PgValueKind::Text || kind == PgValueKind::Integer || (kind == PgValueKind::Real && plainDecimal(text, length)))
        to.append(text, length);
    else
        RowView::appendUtf8(index, to);
}

} // namespace db
