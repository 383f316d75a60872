/*
 * Converts between pixels and twips, points or character widths, by arithmetic on a dpi or digit
 * width that the caller passes in. Whole results are rounded to the nearest unit, points and
 * characters to two decimals.
 */
#include "platform/ui/grid/GridUnits.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {

namespace {

// Cell padding added to a width given in characters, as the sheet grid's layouts expect.
constexpr int kCharPadding = 6;

} // namespace

int GridUnits::twipsToPixels(int twips, double dpi)
{
    // An inch has 1440 twips: at 96 dpi, 300 twips give 300 * 96 / 1440 = 20 pixels.
    return int(std::lround(twips * dpi / 1440.0));
}

int GridUnits::pixelsToTwips(int pixels, double dpi)
{
    return int(std::lround(pixels * 1440.0 / dpi));
}

int GridUnits::pointsToPixels(double points, double dpi)
{
    return int(std::lround(points * dpi / 72.0));
}

double GridUnits::pixelsToPoints(int pixels, double dpi)
{
    return std::round(pixels * 72.0 / dpi * 100.0) / 100.0;
}

int GridUnits::charsToPixels(double chars, double zeroAdvance)
{
    if (chars <= 0)
        return 0;
    // With a zero advance of 7, 10 characters give 70 + 6 = 76 pixels, and pixelsToChars() turns
    // 76 back into 10.
    return int(std::lround(chars * zeroAdvance)) + kCharPadding;
}

double GridUnits::pixelsToChars(int pixels, double zeroAdvance)
{
    // A width within the padding holds no characters; the second test also prevents a division by
    // zero.
    if (pixels <= kCharPadding || zeroAdvance <= 0)
        return 0;
    return std::round((pixels - kCharPadding) / zeroAdvance * 100.0) / 100.0;
}

double GridUnits::zeroAdvance(const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
}

double GridUnits::screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace ui
