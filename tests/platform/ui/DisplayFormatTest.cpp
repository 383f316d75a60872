#include "platform/ui/grid/DisplayFormat.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <limits>

namespace {

struct FormatCase {
    const char* pattern;
    const char* text;
    const char* shown;
};

class DisplayFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatCases, formatsAsShown)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(ui::DisplayFormat::parse(QString::fromUtf8(c.pattern)).apply(QString::fromUtf8(c.text)),
              QString::fromUtf8(c.shown))
        << c.pattern << " on " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    DisplayFormatTest, DisplayFormatCases,
    ::testing::Values(
        // the dialect's own examples, a fraction showing the 0 of its units
        FormatCase{"#,###", "1234.5", "1,235"}, FormatCase{"#,###.##", "0.5", "0.5"},
        FormatCase{"#,###0.##", "0", "0"}, FormatCase{"#,###0.00", "3", "3.00"},
        FormatCase{"#.##%", "0.175", "17.5%"},
        // no digit at all, dropped point, grouping, minimum digits
        FormatCase{"#,###", "0", ""}, FormatCase{"#,###.", "0", ""}, FormatCase{"#,###0.##", "12", "12"},
        FormatCase{"#,###0.", "12.6", "13"}, FormatCase{"#,###.##", "1234567.891", "1,234,567.89"},
        FormatCase{"0000", "42", "0042"}, FormatCase{"#,###.########", "0.123456789", "0.12345679"},
        // rounding half away from zero on the decimal text, signs
        FormatCase{"#,###0.00", "2.675", "2.68"}, FormatCase{"#,###0.00", "-2.675", "-2.68"},
        FormatCase{"#,###0.00", "0.125", "0.13"}, FormatCase{"#,###", "999.5", "1,000"},
        FormatCase{"#,###0.00", "-0.001", "0.00"}, FormatCase{"#,###", "-0.4", ""},
        FormatCase{"#,###", "-1234", "-1,234"}, FormatCase{"#,###0.00", "+5", "5.00"},
        // the amounts' own format: a fraction keeps its units' 0, a zero stays blank, no point
        // is left hanging
        FormatCase{"#,###.##", "0", ""}, FormatCase{"#,###.##", "0.04", "0.04"}, FormatCase{"#,###.##", "-0.5", "-0.5"},
        FormatCase{"#,###.##", "1234.5", "1,234.5"}, FormatCase{"#,###.##", "3000000", "3,000,000"},
        FormatCase{"#,###.##", "-0.004", ""}, FormatCase{"#,###.##", "0.996", "1"}, FormatCase{"#.##%", "0.0004", "0.04%"},
        // a double's text past its 15 significant digits is noise; integer digits are all kept
        FormatCase{"#,###0.00", "1.1149999999999998", "1.12"}, FormatCase{"#,###0.00", "1.11499999", "1.11"},
        FormatCase{"#,###0.00", "0.0000000000000000001", "0.00"}, FormatCase{"#,###", "12345678901234567890", "12,345,678,901,234,567,890"},
        FormatCase{"#,###0.00", "166.125", "166.13"}, FormatCase{"#,###0.00", "-166.125", "-166.13"},
        // literals, percent, named formats
        FormatCase{"Currency", "1234.5", "¥1,234.50"}, FormatCase{"Currency", "-3", "-¥3.00"},
        FormatCase{"0%", "0.5", "50%"}, FormatCase{"#,##0.0 件", "3", "3.0 件"},
        FormatCase{"Short Date", "2024-03-05", "2024-03-05"},
        FormatCase{"Medium Date", "2024-03-05", "2024年3月5日"},
        FormatCase{"Long Date", "2024-03-04 10:20:00", "2024年3月4日 星期一"},
        // shown as stored
        FormatCase{"#,###", "abc", "abc"}, FormatCase{"#,###", "", ""}, FormatCase{"#,###", "1e5", "1e5"},
        FormatCase{"#,###", "1,234", "1,234"}, FormatCase{"Short Date", "yesterday", "yesterday"},
        FormatCase{"", "1234.5", "1234.5"}, FormatCase{"无", "1234.5", "1234.5"},
        FormatCase{"@", "0012", "0012"}, FormatCase{"abc", "12", "12"}));

TEST(DisplayFormatTest, kindOfPattern)
{
    EXPECT_TRUE(ui::DisplayFormat::parse(QString()).isEmpty());
    EXPECT_TRUE(ui::DisplayFormat::parse(QStringLiteral("@")).isEmpty());
    EXPECT_TRUE(ui::DisplayFormat::parse(QStringLiteral("#,###.##")).isNumeric());
    EXPECT_FALSE(ui::DisplayFormat::parse(QStringLiteral("Long Date")).isNumeric());
    EXPECT_FALSE(ui::DisplayFormat::parse(QStringLiteral("Long Date")).isEmpty());
}

TEST(DisplayFormatTest, fixedDecimalsRoundTheShortestText)
{
    EXPECT_EQ(ui::DisplayFormat::fixed(12.5, 2), QStringLiteral("12.50"));
    EXPECT_EQ(ui::DisplayFormat::fixed(2.675, 2), QStringLiteral("2.68"));   // binary 2.67499.. reads as 2.675
    EXPECT_EQ(ui::DisplayFormat::fixed(-0.0001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(ui::DisplayFormat::fixed(1234567.0, 0), QStringLiteral("1234567"));
    EXPECT_EQ(ui::DisplayFormat::fixed(1e-7, 8), QStringLiteral("0.00000010"));
    EXPECT_EQ(ui::DisplayFormat::decimalText(1e21), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(ui::DisplayFormat::decimalText(0.1), QStringLiteral("0.1"));
}

// A figure a report writes straight into a row's UTF-8 reads as the text of the same figure,
// after whatever the row held: wholes, the shortest decimals, minus zero, the extremes of a double.
TEST(DisplayFormatTest, decimalTextAppendedIsTheSameText)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"}, {-2.5, "-2.5"}, {166.13, "166.13"}, {0.1 + 0.2, "0.30000000000000004"}, {-0.0, "-0"},
        {42.0, "42"}, {-9007199254740991.0, "-9007199254740991"}, {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"}, {12345678.9, "12345678.9"}, {1.333333333, "1.333333333"},
    };
    for (const Case& c : cases) {
        QByteArray row("甲\t");
        ui::DisplayFormat::appendDecimalText(row, c.value);
        EXPECT_EQ(row, QByteArray("甲\t") + c.text) << c.text;
        EXPECT_EQ(ui::DisplayFormat::decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
    for (const double extreme : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min()}) {
        QByteArray row;
        ui::DisplayFormat::appendDecimalText(row, extreme);
        EXPECT_EQ(QString::fromUtf8(row), ui::DisplayFormat::decimalText(extreme));
        EXPECT_EQ(std::strtod(row.constData(), nullptr), extreme) << "reads back as the same double";
    }
}

} // namespace
