/*
 * Turns typed text into a number, or into the reason it is not one. read(), ungrouped(), places()
 * and normalized() all pass the text through plain() first, so their tests only deal with plain
 * digits, points and signs. read() checks the shape, then the digit count, and converts last;
 * normalized() uses it to spot a zero.
 */
#include "platform/ui/input/NumberText.h"

#include <QRegularExpression>
#include <cmath>

namespace ui::numbertext {

namespace {

const QRegularExpression& decimalShape()
{
    static const QRegularExpression shape(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    return shape;
}

// Leading zeros do not count, and trailing zeros count only in the whole part: "007.50" has 5
// digits, less 2 in front and 1 behind, so 2, while "1200" has 4. In "0.00" the zeros are taken
// off twice, giving -2, hence the floor of 0.
int significantDigits(const QString& whole, const QString& fraction)
{
    QString digits = whole + fraction;
    int lead = 0;
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    int trail = 0;
    while (trail < fraction.size() && fraction.at(fraction.size() - 1 - trail) == QLatin1Char('0'))
        ++trail;
    return std::max(0, int(digits.size()) - lead - trail);
}

} // namespace

QString plain(const QString& typed)
{
    QString out = typed;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0xFF0D || u == 0x2212)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
    }
    return out;
}

Reading read(const QString& typed)
{
    const QString text = plain(typed).trimmed();
    const QRegularExpressionMatch m = decimalShape().match(text);
    // The shape also fits empty text, a lone sign and a lone point, so a digit is required on one
    // side of the point.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return {std::nullopt, QStringLiteral("“%1”不是数字，请输入数字（如 12 或 3.5）。").arg(typed.trimmed())};
    if (significantDigits(m.captured(2), m.captured(3)) > kMaxDigits)
        return {std::nullopt, QStringLiteral("数字位数太多，最多 %1 位有效数字。").arg(kMaxDigits)};
    const double value = text.toDouble();
    return {value == 0.0 ? 0.0 : value, QString()};
}

QString ungrouped(const QString& typed)
{
    static const QRegularExpression grouped(QStringLiteral("^[-+]?\\d{1,3}(?:,\\d{3})+(?:\\.\\d*)?$"));
    const QString text = plain(typed).replace(QChar(0xFF0C), QLatin1Char(',')).trimmed();
    // Text that does not fit, such as "1,00", comes back untrimmed, with its full-width commas as
    // typed.
    return grouped.match(text).hasMatch() ? QString(text).remove(QLatin1Char(',')) : plain(typed);
}

int places(const QString& typed)
{
    const QString text = plain(typed).trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    // For "2.500" the end moves from 5 to 3, and 3 - 1 - 1 gives 1 place.
    qsizetype end = text.size();
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(end - point - 1);
}

QString normalized(const QString& typed)
{
    QString text = plain(typed).trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const Reading reading = read(text);
    if (reading.value && *reading.value == 0.0 && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

} // namespace ui::numbertext
