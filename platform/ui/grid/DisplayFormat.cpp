#include "platform/ui/grid/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ui {

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString namedPattern(const QString& pattern)
{
    if (pattern.compare(QLatin1String("Currency"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("¥#,##0.00");
    return pattern;
}

QString namedDate(const QString& pattern)
{
    if (pattern.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("yyyy-MM-dd");
    if (pattern.compare(QLatin1String("Medium Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("yyyy年M月d日");
    if (pattern.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("yyyy年M月d日 dddd");
    return QString();
}

// A plain decimal split into sign, integer digits and fraction digits; false otherwise.
// Digits from `at` on; `at` ends after them.
QStringView digitsAt(QStringView text, qsizetype& at)
{
    const qsizetype start = at;
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'))
        ++at;
    return text.mid(start, at - start);
}

// Reads [spaces][+|-]digits[.digits][spaces] by hand: a cell's display runs for every row a
// report measures.
bool splitDecimal(const QString& text, bool& negative, QString& intPart, QString& fracPart)
{
    const QStringView all = QStringView(text).trimmed();
    qsizetype at = 0;
    negative = at < all.size() && all[at] == QLatin1Char('-');
    if (at < all.size() && (all[at] == QLatin1Char('-') || all[at] == QLatin1Char('+')))
        ++at;
    const QStringView whole = digitsAt(all, at);
    QStringView fraction;
    if (at < all.size() && all[at] == QLatin1Char('.'))
        fraction = digitsAt(all, ++at);
    if (at != all.size() || (whole.isEmpty() && fraction.isEmpty()))
        return false;
    intPart = whole.toString();
    fracPart = fraction.toString();
    return true;
}

// Adds one to a string of decimal digits; "99" becomes "100".
QString incremented(QString digits)
{
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// Rounds a decimal's digits to `places` fraction digits, half away from zero on the digits
// themselves, so 0.125 stays exact.
void roundDigits(QString& intPart, QString& fracPart, qsizetype places)
{
    if (fracPart.size() <= places)
        return;
    const bool up = fracPart[places] >= QLatin1Char('5');
    fracPart.truncate(places);
    if (up) {
        const QString all = incremented(intPart + fracPart);
        intPart = all.left(all.size() - places);
        fracPart = all.right(places);
    }
}

// The fraction digits a figure holds to 15 significant digits, as a double holds it: the digits
// past them are the noise of its binary form and of the sums that made it, so that
// 1.1149999999999998 shows as 1.115 would. The integer digits are all kept.
qsizetype significantPlaces(const QString& intPart, const QString& fracPart)
{
    const QString all = intPart + fracPart;
    qsizetype first = 0;
    while (first < all.size() && all[first] == QLatin1Char('0'))
        ++first;
    return qMax<qsizetype>(first + 15 - intPart.size(), 0);
}

QString grouped(const QString& digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace

DisplayFormat DisplayFormat::parse(const QString& raw)
{
    DisplayFormat f;
    const QString date = namedDate(raw.trimmed());
    if (!date.isEmpty()) {
        f.m_kind = Kind::Date;
        f.m_datePattern = date;
        return f;
    }
    const QString pattern = namedPattern(raw.trimmed());
    int first = -1;
    int last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('#') || pattern[i] == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return f;   // "", "无", "@" and anything without a digit place show the text as stored
    while (first > 0 && isPlaceholder(pattern[first - 1]))
        --first;
    while (last + 1 < pattern.size() && isPlaceholder(pattern[last + 1]))
        ++last;
    f.m_kind = Kind::Number;
    f.m_prefix = pattern.left(first);
    f.m_suffix = pattern.mid(last + 1);
    f.m_percent = pattern.contains(QLatin1Char('%'));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (c == QLatin1Char(',') && !afterPoint)
            f.m_grouping = true;
        else if (c == QLatin1Char('0'))
            afterPoint ? (++f.m_minFrac, ++f.m_maxFrac) : ++f.m_minInt;
        else if (c == QLatin1Char('#') && afterPoint)
            ++f.m_maxFrac;
    }
    return f;
}

QString DisplayFormat::apply(const QString& text) const
{
    switch (m_kind) {
    case Kind::Number: return applyNumber(text);
    case Kind::Date: return applyDate(text);
    case Kind::None: break;
    }
    return text;
}

namespace {

// The largest double's digits take some 310 characters.
using DecimalBuffer = char[400];

QByteArrayView decimalChars(double value, DecimalBuffer& buffer)
{
    // A whole number below 2^53 takes every one of its digits, and only those: written as an
    // integer, the same text for far less work. Zero keeps its sign through the general way.
    constexpr double kExactWholes = 9007199254740992.0;
    if (value != 0 && std::fabs(value) < kExactWholes && value == std::trunc(value))
        return QByteArrayView(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr);
    return QByteArrayView(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
}

} // namespace

QString DisplayFormat::decimalText(double value)
{
    DecimalBuffer buffer;
    return QString::fromLatin1(decimalChars(value, buffer));
}

void DisplayFormat::appendDecimalText(QByteArray& to, double value)
{
    DecimalBuffer buffer;
    to += decimalChars(value, buffer);
}

QString DisplayFormat::fixed(double value, int decimals)
{
    return fixed(decimalText(value), decimals);
}

QString DisplayFormat::fixed(const QString& decimal, int decimals)
{
    QString pattern = QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return parse(pattern).apply(decimal);
}

bool DisplayFormat::shownDigits(const QString& text, Digits& digits) const
{
    QString& intPart = digits.intPart;
    QString& fracPart = digits.fracPart;
    if (!splitDecimal(text, digits.negative, intPart, fracPart))
        return false;
    if (m_percent) {
        fracPart = fracPart.leftJustified(2, QLatin1Char('0'));
        intPart += fracPart.left(2);
        fracPart = fracPart.mid(2);
    }
    roundDigits(intPart, fracPart, significantPlaces(intPart, fracPart));
    roundDigits(intPart, fracPart, m_maxFrac);
    while (fracPart.size() > m_minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    fracPart = fracPart.leftJustified(m_minFrac, QLatin1Char('0'));
    while (!intPart.isEmpty() && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    intPart = intPart.rightJustified(m_minInt, QLatin1Char('0'));
    // A fraction shows the 0 of its units whatever the pattern: 0.04, never .04.
    if (intPart.isEmpty() && !fracPart.isEmpty())
        intPart = QStringLiteral("0");
    const auto nonZero = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); };
    digits.zero = std::none_of(intPart.begin(), intPart.end(), nonZero)
                  && std::none_of(fracPart.begin(), fracPart.end(), nonZero);
    return true;
}

QString DisplayFormat::applyNumber(const QString& text) const
{
    Digits digits;
    if (!shownDigits(text, digits))
        return text;
    if (digits.intPart.isEmpty() && digits.fracPart.isEmpty())
        return QString();
    QString number = m_grouping ? grouped(digits.intPart) : digits.intPart;
    if (!digits.fracPart.isEmpty())
        number += QLatin1Char('.') + digits.fracPart;
    return (digits.negative && !digits.zero ? QStringLiteral("-") : QString()) + m_prefix + number + m_suffix;
}

namespace {

// Text of a spreadsheet number format that shows `text` as it is: quoted, but for the percent
// sign, which scales the figure there as here.
QString formatLiteral(const QString& text)
{
    QString code;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            code += QLatin1Char('"') + run + QLatin1Char('"');
        run.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('%')) {
            flush();
            code += c;
        } else if (c != QLatin1Char('"')) {
            run += c;
        }
    }
    flush();
    return code;
}

} // namespace

std::optional<DisplayFormat::SheetFigure> DisplayFormat::sheetFigure(const QString& text) const
{
    Digits digits;
    if (m_kind != Kind::Number || !shownDigits(text, digits))
        return std::nullopt;
    const QString magnitude = (digits.intPart.isEmpty() ? QStringLiteral("0") : digits.intPart)
                              + (digits.fracPart.isEmpty() ? QString() : QLatin1Char('.') + digits.fracPart);
    double value = magnitude.toDouble();
    if (m_percent)
        value /= 100;
    if (digits.negative && !digits.zero)
        value = -value;
    QString body = m_grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!digits.fracPart.isEmpty())
        body += QLatin1Char('.') + QString(digits.fracPart.size(), QLatin1Char('0'));
    const QString shown = formatLiteral(m_prefix) + body + formatLiteral(m_suffix);
    // A pattern that may show no digit at all shows zero as nothing.
    const bool blankZero = m_minInt == 0 && m_minFrac == 0;
    return SheetFigure{value, blankZero ? shown + QStringLiteral(";-") + shown + QLatin1Char(';') : shown};
}

QString DisplayFormat::applyDate(const QString& text) const
{
    const QString head = text.trimmed().left(10);
    const QDate date = QDate::fromString(head, Qt::ISODate);
    if (!date.isValid() || head.size() != 10)
        return text;
    return QLocale(QLocale::Chinese, QLocale::China).toString(date, m_datePattern);
}

} // namespace ui
