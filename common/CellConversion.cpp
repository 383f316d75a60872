#include "common/CellConversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace cellconv {

namespace {

// The value of a plain decimal (a minus at most, digits, a point at most), the grid's usual
// text, read as QString::toDouble reads it (to the nearest double) without its pass through the
// locale's forms; nothing for any other text.
std::optional<double> plainDecimal(QStringView text)
{
    char ascii[32];
    if (text.size() > qsizetype(sizeof ascii))
        return std::nullopt;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point)
            point = true;
        else if ((c < u'0' || c > u'9') && (c != u'-' || i > 0))
            return std::nullopt;
        ascii[i] = char(c);
    }
    double value = 0;
    const char* end = ascii + text.size();
    const std::from_chars_result read = std::from_chars(ascii, end, value);
    if (read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

double changeToFloat(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    if (const std::optional<double> plain = plainDecimal(trimmed))
        return *plain;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw TypeMismatch(text);
    return value;
}

qint32 changeToNumber(const QString& text)
{
    const double rounded = std::nearbyint(changeToFloat(text));
    if (rounded > std::numeric_limits<qint32>::max() || rounded < std::numeric_limits<qint32>::min())
        throw TypeMismatch(text);
    return qint32(rounded);
}

QString changeToString(const QString& text)
{
    return text.trimmed();
}

} // namespace cellconv
