#pragma once

class QFont;

namespace ui {

// Conversions between the units layout tables store and pixels. Widths stay in their own
// unit in the grids, so a width that is never touched round-trips exactly.
class GridUnits {
public:
    static int twipsToPixels(int twips, double dpi);
    static int pixelsToTwips(int pixels, double dpi);
    static int pointsToPixels(double points, double dpi);
    static double pixelsToPoints(int pixels, double dpi);
    // Character units: the advance of "0" in the grid font, plus cell padding.
    static int charsToPixels(double chars, double zeroAdvance);
    static double pixelsToChars(int pixels, double zeroAdvance);
    static double zeroAdvance(const QFont& font);
    static double screenDpi();
};

} // namespace ui
