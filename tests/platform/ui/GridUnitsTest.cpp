/*
 * Checks that lengths in twips, points and character units convert to whole pixels and back, with
 * the resolution or the pixels per character passed in by the caller.
 */
#include "platform/ui/grid/GridUnits.h"

#include <gtest/gtest.h>

namespace {

using ui::GridUnits;

TEST(GridUnitsTest, twipsAndPointsAtScreenResolutions)
{
    struct Case { int twips; double dpi; int px; };
    // Pixels are twips * dpi / 1440, rounded to nearest: at 96 dpi 410 gives 27.33, so 27, and 310
    // gives 20.67, so 21.
    for (const Case& c : {Case{1440, 96, 96}, Case{410, 96, 27}, Case{310, 96, 21}, Case{8265, 96, 551},
                          Case{15, 96, 1}, Case{1440, 120, 120}, Case{0, 96, 0}})
        EXPECT_EQ(GridUnits::twipsToPixels(c.twips, c.dpi), c.px) << c.twips << "@" << c.dpi;
    EXPECT_EQ(GridUnits::pixelsToTwips(96, 96), 1440);
    // Rounding loses the remainder: 410 twips became 27 pixels, which come back as 405.
    EXPECT_EQ(GridUnits::pixelsToTwips(27, 96), 405);
    EXPECT_EQ(GridUnits::pointsToPixels(10.5, 96), 14);
    EXPECT_EQ(GridUnits::pointsToPixels(9, 96), 12);
    EXPECT_DOUBLE_EQ(GridUnits::pixelsToPoints(14, 96), 10.5);
}

TEST(GridUnitsTest, characterUnitsIncludePaddingAndRoundTripToTwoDecimals)
{
    EXPECT_EQ(GridUnits::charsToPixels(15.83, 7.0), 117);   // 110.81 + 6
    EXPECT_EQ(GridUnits::charsToPixels(0, 7.0), 0);
    EXPECT_DOUBLE_EQ(GridUnits::pixelsToChars(117, 7.0), 15.86);
    EXPECT_DOUBLE_EQ(GridUnits::pixelsToChars(6, 7.0), 0.0);
    // The pixel width must survive: 8.43 gives 61 pixels, read back as 8.46, which gives 61 again.
    for (double chars : {1.0, 8.43, 11.5, 20.0})
        EXPECT_EQ(GridUnits::charsToPixels(GridUnits::pixelsToChars(GridUnits::charsToPixels(chars, 6.5), 6.5), 6.5),
                  GridUnits::charsToPixels(chars, 6.5))
            << chars;
}

} // namespace
