#include "platform/ui/NumberValidator.h"

#include <QRegularExpression>

namespace ui {

NumberValidator::NumberValidator(int decimals, std::optional<double> min, std::optional<double> max,
                                 QObject* parent)
    : QValidator(parent), m_decimals(decimals), m_min(min), m_max(max)
{
}

QValidator::State NumberValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Acceptable;
    static const QRegularExpression shape(QStringLiteral("^(-?)(\\d*)(?:(\\.)(\\d*))?$"));
    const QRegularExpressionMatch m = shape.match(input);
    if (!m.hasMatch())
        return Invalid;
    const bool negative = !m.captured(1).isEmpty();
    if (negative && m_min && *m_min >= 0)
        return Invalid;
    if (!m.captured(3).isEmpty() && (m_decimals <= 0 || m.capturedLength(4) > m_decimals))
        return Invalid;
    if (m.capturedLength(2) == 0 && m.capturedLength(4) == 0)
        return Intermediate;   // "-", "." or "-."
    const double v = input.toDouble();
    // More digits only move a value further from zero, so one already past the bound on its
    // own side of zero can never come back.
    if ((m_max && v > *m_max && v >= 0) || (m_min && v < *m_min && v <= 0))
        return Invalid;
    if ((m_max && v > *m_max) || (m_min && v < *m_min))
        return Intermediate;
    return Acceptable;
}

bool NumberValidator::acceptable(const QString& text) const
{
    QString copy = text;
    int pos = 0;
    return validate(copy, pos) == Acceptable;
}

} // namespace ui
