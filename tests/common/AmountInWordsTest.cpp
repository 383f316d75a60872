// Amounts in capitals, each worked out by hand the way a bank's cheque rules write them.
#include "common/AmountInWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(AmountInWordsTest, WritesZerosAndTheEndingAsTheChequeRulesDo)
{
    const struct { double amount; const char* words; } cases[] = {
        {0.05, "伍分"},
        {0.5, "伍角"},
        {0, "零元整"},
        {10, "壹拾元整"},
        {15, "壹拾伍元整"},
        {110, "壹佰壹拾元整"},
        {100.10, "壹佰元零壹角"},
        {1000001, "壹佰万零壹元整"},
        {10203040.56, "壹仟零贰拾万叁仟零肆拾元零伍角陆分"},
        {12345.67, "壹万贰仟叁佰肆拾伍元陆角柒分"},
        // One 零 for a run of zeros; none where a group starts at its 仟.
        {1409.50, "壹仟肆佰零玖元伍角"},
        {6007.14, "陆仟零柒元壹角肆分"},
        {107000.53, "壹拾万柒仟元零伍角叁分"},
        {1680.32, "壹仟陆佰捌拾元零叁角贰分"},
        // A 角 of 0 before a 分 writes 零.
        {16409.02, "壹万陆仟肆佰零玖元零贰分"},
        {325.04, "叁佰贰拾伍元零肆分"},
        // Whole groups of zeros.
        {100000, "壹拾万元整"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {100001000, "壹亿零壹仟元整"},
        {100000100, "壹亿零壹佰元整"},
        {-25.3, "负贰拾伍元叁角"},
        // A double just under the cent still writes the cent.
        {0.29, "贰角玖分"},
        // Half a cent goes up, as the amount shows: 2.675 (its double a hair below) is 2.68.
        {2.675, "贰元陆角捌分"}, {332.25 / 2, "壹佰陆拾陆元壹角叁分"}, {-1.005, "负壹元零壹分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords::of(c.amount).toStdString(), std::string(c.words)) << c.amount;
}

// Up to 10^15 yuan, the most a stored figure may hold, and on to the words' last place, 仟万亿;
// past that, or no number at all, no words rather than wrong ones (a leading digit dropped, or
// 元整 alone). Worked by hand: 1234 万亿 5678 亿 9012 万 3456.
TEST(AmountInWordsTest, WritesEveryStoredFigureAndNothingPastTheLastPlace)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double amount; const char* words; } amounts[] = {
        {1e15, "壹仟万亿元整"},
        {-1e15, "负壹仟万亿元整"},
        {9e15, "玖仟万亿元整"},
        {1e16, ""}, {-1e16, ""}, {1e17, ""}, {-1e17, ""},
        {std::nan(""), ""}, {inf, ""}, {-inf, ""},
    };
    for (const auto& c : amounts)
        EXPECT_EQ(AmountInWords::of(c.amount).toStdString(), std::string(c.words)) << c.amount;

    const struct { qint64 cents; const char* words; } cents[] = {
        {123456789012345600, "壹仟贰佰叁拾肆万亿伍仟陆佰柒拾捌亿玖仟零壹拾贰万叁仟肆佰伍拾陆元整"},
        {AmountInWords::kMostCents, "玖仟玖佰玖拾玖万亿玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-AmountInWords::kMostCents, "负玖仟玖佰玖拾玖万亿玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {AmountInWords::kMostCents + 1, ""},
        {std::numeric_limits<qint64>::max(), ""},
        {std::numeric_limits<qint64>::min(), ""},
    };
    for (const auto& c : cents)
        EXPECT_EQ(AmountInWords::ofCents(c.cents).toStdString(), std::string(c.words)) << c.cents;
}

} // namespace
