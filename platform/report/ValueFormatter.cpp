/*
 * Turns a stored variant into printed text in two steps. The call operator returns nothing for an
 * invalid or null value and picks a path by field type; the number or date path then parses the
 * value and applies the format given at construction. A value that does not parse as the field's
 * type is printed as its own text. Doubles pass through a single digit writer that serves both the
 * QString and the QByteArray output, so the two cannot differ.
 */
#include "platform/report/ValueFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace rk {

ValueFormatter::ValueFormatter(FieldType type, const QString& format, bool zeroBlank)
    : m_type(type), m_pattern(format), m_zeroBlank(zeroBlank)
{
    // Parsed once here rather than for each value. For other types m_format stays as constructed,
    // and operator() makes the same isNumeric test before it calls number().
    if (isNumeric(type))
        m_format = ui::DisplayFormat::parse(format);
}

std::optional<double> ValueFormatter::toNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the machine's settings. Empty or
        // blank text fails to parse and gives nullopt, not 0.
        const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QDateTime ValueFormatter::toDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An invalid QDate has an invalid start of day, so text that fits none of the forms comes back
    // invalid, which dateTime() tests.
    if (!dt.isValid())
        dt = QDate::fromString(text, Qt::ISODate).startOfDay();
    return dt;
}

namespace {

// Ten decimals of the largest double take some 320 characters.
using DecimalBuffer = char[400];

// Below this every whole double is a 64-bit integer.
constexpr double kWholeLimit = 9.0e18;

// The value in fixed decimals, up to ten, without the zeros that end them; minus zero is "0".
std::string_view decimalChars(double value, DecimalBuffer& buffer)
{
    // The view returned points into the caller's buffer or at a literal, so the buffer must
    // outlive it.
    if (std::isnan(value))
        return "nan";
    // A whole number, as most quantities are, has no decimals to write: the same digits for far
    // less work.
    if (std::fabs(value) < kWholeLimit && value == std::trunc(value)) {
        // The limit keeps this cast in range: 9.0e18 lies below the 64-bit maximum of about
        // 9.22e18, and infinity fails the test. Minus zero passes and becomes 0 in the cast.
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
        return std::string_view(buffer, std::size_t(end - buffer));
    }
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10).ptr;
    if (std::memchr(buffer, '.', std::size_t(end - buffer))) {
        // Only zeros behind the point may go: 2.5 is written as 2.5000000000 and ends as 2.5,
        // while 1e20 loses all ten and then the point too.
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    const std::string_view text(buffer, std::size_t(end - buffer));
    // A tiny negative such as -0.00000000001 rounds to -0.0000000000 and is cut down to "-0".
    return text == "-0" ? "0" : text;
}

} // namespace

QString ValueFormatter::decimalText(double value)
{
    DecimalBuffer buffer;
    const std::string_view text = decimalChars(value, buffer);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void ValueFormatter::appendDecimalText(QByteArray& to, double value)
{
    DecimalBuffer buffer;
    const std::string_view text = decimalChars(value, buffer);
    to.append(text.data(), qsizetype(text.size()));
}

QString ValueFormatter::number(const QVariant& value) const
{
    const std::optional<double> n = toNumber(value);
    if (!n)
        return value.toString();
    // Tested on the parsed number, so the text "0.00" is blanked as well as a stored 0.
    if (m_zeroBlank && *n == 0)
        return {};
    // A text kept as typed keeps its digits; a number, or a text in exponent form, is written out.
    const QString typed = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
    // The text "1.50" stays "1.50", where going through the double would give "1.5"; "1e3" becomes
    // "1000".
    const bool plain = !typed.isEmpty() && !typed.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    const QString text = plain ? typed : decimalText(*n);
    return m_format.isEmpty() ? text : m_format.apply(text);
}

QString ValueFormatter::dateTime(const QVariant& value) const
{
    const QDateTime dt = toDateTime(value);
    if (!dt.isValid())
        return value.toString();
    if (!m_pattern.isEmpty())
        return dt.toString(m_pattern);
    // Without a pattern, a time of exactly midnight counts as no time, which is also what
    // toDateTime() gives a bare date.
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ValueFormatter::operator()(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumeric(m_type))
        return number(value);
    switch (m_type) {
    case FieldType::DateTime: return dateTime(value);
    case FieldType::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return plainText(value);
    }
}

QString ValueFormatter::plainText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return decimalText(value.toDouble());
    return value.toString();
}

} // namespace rk
