/*
 * Writes doubles as plain decimal text, builds a number format from the places in such text, and
 * measures text in character widths.
 */
#include "platform/sheet/SheetFigure.h"

#include <QLocale>
#include <cmath>

namespace sheet {

QString figureText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Rounding to 15 digits first turns 0.30000000000000004 into 0.3; the shortest form then adds
    // no digits back.
    const double typed = QString::number(value, 'g', 15).toDouble();
    return QString::number(typed == 0 ? 0.0 : typed, 'f', QLocale::FloatingPointShortest);
}

QString placesFormat(const QString& figure)
{
    const qsizetype dot = figure.indexOf(QLatin1Char('.'));
    const qsizetype places = dot < 0 ? 0 : figure.size() - dot - 1;
    return places == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, QLatin1Char('0'));
}

int charsOf(const QString& text)
{
    int chars = 0;
    for (const QChar c : text)
        chars += c.unicode() >= 0x2E80 ? 2 : 1;
    return chars;
}

} // namespace sheet
