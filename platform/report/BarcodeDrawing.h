#pragma once

#include "platform/report/Engine.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

namespace rk {

// A barcode drawn by libzint as vectors: its bars as fills and its digits as texts, in twips.
// Every module is a whole number of the output's dots wide and starts on a dot, so a printer
// prints each bar as wide as the symbol asks; the symbol, with its quiet zones, is centred in
// the box and fills its height.
class BarcodeDrawing {
public:
    // The narrowest module a scanner reads off a label: two dots of a 203-dpi label printer,
    // 0.25 mm.
    static constexpr double kMinModuleTwips = 2 * 1440.0 / 203;

    // Whether a box `width` twips wide holds `text`'s symbol, quiet zones included, with
    // modules no narrower than kMinModuleTwips.
    static bool holds(const QString& text, int width);
    // The symbol drawn for an output of `dotsPerInch`. Nothing when `text` is empty, makes no
    // symbol, or the box does not hold it.
    static std::vector<DrawOp> ops(const QString& text, const QRect& box, const QFont& font, double dotsPerInch = 1440);
};

} // namespace rk
