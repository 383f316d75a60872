// Amounts in capitals, each worked out by hand the way a bank's cheque rules write them.
#include "common/AmountInWords.h"

#include <gtest/gtest.h>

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

} // namespace
