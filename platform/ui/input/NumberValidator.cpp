/*
 * Checks a number field in two stages and then formats it. validate() runs on each edit and blocks
 * only some texts, leaving unfinished or oversized ones as Intermediate; problem() judges the
 * whole text and words the refusal. fitted() is for text that problem() has passed, since it makes
 * no check of its own. The places and the optional bounds are fixed at construction, and a missing
 * bound leaves that side open.
 */
#include "platform/ui/input/NumberValidator.h"

#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/input/NumberText.h"

#include <QRegularExpression>

namespace ui {

namespace {

QString bound(double value)
{
    // With 15 digits a bound such as 999999999.99 is shown in full; the default of 6 would show it
    // as 1e+09.
    return QString::number(value, 'g', numbertext::kMaxDigits);
}

} // namespace

NumberValidator::NumberValidator(int decimals, std::optional<double> min, std::optional<double> max,
                                 QObject* parent)
    : QValidator(parent), m_decimals(decimals), m_min(min), m_max(max)
{
}

QValidator::State NumberValidator::validate(QString& input, int&) const
{
    // plain() swaps characters one for one, so the length stays the same and the cursor position
    // stays right without being touched.
    input = numbertext::plain(input);
    if (input.isEmpty())
        return Acceptable;
    static const QRegularExpression shape(QStringLiteral("^(-?)(\\d*)(?:(\\.)(\\d*))?([eE][-+]?\\d*)?$"));
    const QRegularExpressionMatch m = shape.match(input);
    if (!m.hasMatch())
        return Invalid;
    const bool negative = !m.captured(1).isEmpty();
    if (negative && m_min && *m_min >= 0)
        return Invalid;
    if (!m.captured(3).isEmpty() && m_decimals <= 0)
        return Invalid;
    if (m.capturedLength(2) == 0 && m.capturedLength(4) == 0)
        return Intermediate;   // "-", "." or "-."
    if (m.capturedLength(5) > 0 || !numbertext::read(input).value)
        return Intermediate;   // kept for the commit to refuse with its reason
    const double v = input.toDouble();
    // More digits only move a value further from zero, so one already past the bound on its
    // own side of zero can never come back.
    if ((m_max && v > *m_max && v >= 0) || (m_min && v < *m_min && v <= 0))
        return Invalid;
    // Out of range but still able to come back: with a minimum of 10, "5" may become "50".
    if ((m_max && v > *m_max) || (m_min && v < *m_min))
        return Intermediate;
    return Acceptable;
}

QString NumberValidator::problem(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return QString();
    const numbertext::Reading reading = numbertext::read(text);
    if (!reading.value)
        return reading.problem;
    const double v = *reading.value;
    // The range is tested on the value as typed, before any rounding: with a maximum of 10,
    // "10.001" is refused even at two places.
    if ((m_min && v < *m_min) || (m_max && v > *m_max)) {
        if (m_min && m_max)
            return QStringLiteral("数值应在 %1 到 %2 之间。").arg(bound(*m_min), bound(*m_max));
        if (m_min)
            return QStringLiteral("数值不能小于 %1。").arg(bound(*m_min));
        return QStringLiteral("数值不能大于 %1。").arg(bound(*m_max));
    }
    // The point itself is refused, so "12." and "12.0" fail too.
    if (m_decimals <= 0 && numbertext::plain(text).contains(QLatin1Char('.')))
        return QStringLiteral("只能输入整数。");
    // Trailing zeros are not counted by places(): at two places "1.500" passes and "1.005" does
    // not.
    if (m_exactPlaces && numbertext::places(text) > m_decimals)
        return QStringLiteral("“%1”的小数位数太多：最多只能有 %2 位小数。请改正。").arg(text.trimmed()).arg(m_decimals);
    return QString();
}

QString NumberValidator::fitted(const QString& text) const
{
    // The decimal is handed on as text, not as a double, so the rounding can work on the digits
    // typed.
    const QString plainText = numbertext::normalized(text);
    return plainText.isEmpty() ? plainText : DisplayFormat::fixed(plainText, std::max(m_decimals, 0));
}

} // namespace ui
