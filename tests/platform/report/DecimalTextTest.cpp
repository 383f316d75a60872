#include "platform/report/ValueFormatter.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A number's text to ten decimals, rounded there, without the zeros at its end, and never a
// minus sign before a figure that shows as nothing.
TEST(DecimalTextTest, ANumberShowsToTenDecimalsWithoutTrailingZeros)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {100.0, "100"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.3"},
        {1e-11, "0"},
        {-1e-11, "0"},
        {5e-11, "0.0000000001"},
        {123456789.123456789, "123456789.123456791"},
        {1e21, "1000000000000000000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rk::ValueFormatter::decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(rk::ValueFormatter::decimalText(std::numeric_limits<double>::max()).size(), 309);
}

} // namespace
