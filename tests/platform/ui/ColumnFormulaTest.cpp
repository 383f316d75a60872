/*
 * Pins how arithmetic over a row's columns is parsed, evaluated and asked which columns it names.
 * A column is written as its letters followed by "#" and counts from 1 (A) to 52 (AZ). Evaluation
 * fetches each value through a callback that gives nullopt for an empty cell, so all the
 * parameterised cases run against the one row of rowValue.
 */
#include "platform/ui/grid/ColumnFormula.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using ui::ColumnFormula;

TEST(ColumnFormulaTest, lettersAndNumbersMapBothWays)
{
    const QList<QPair<int, QString>> cases{{1, "A"}, {5, "E"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}};
    for (const auto& [col, letters] : cases) {
        EXPECT_EQ(ColumnFormula::columnLetter(col), letters);
        EXPECT_EQ(ColumnFormula::columnFromLetter(letters), col);
    }
    EXPECT_EQ(ColumnFormula::columnFromLetter(QStringLiteral("e")), 5);
    // 53 would be "BA", past the last column; outside the range the letters are empty and the
    // number is 0, which no column has.
    for (int col : {0, -1, 53})
        EXPECT_EQ(ColumnFormula::columnLetter(col), QString()) << col;
    for (const char* bad : {"", "BA", "A1", "AAA", "#"})
        EXPECT_EQ(ColumnFormula::columnFromLetter(QString::fromLatin1(bad)), 0) << bad;
}

struct EvalCase {
    const char* formula;
    std::optional<double> expected;
};

class ColumnFormulaEval : public ::testing::TestWithParam<EvalCase> {};

// Row under test: E = 4, F = 2.5, AA = 10, G empty, H = 0.
std::optional<double> rowValue(int col)
{
    static const QMap<int, double> values{{5, 4}, {6, 2.5}, {27, 10}, {8, 0}};
    return values.contains(col) ? std::optional<double>(values.value(col)) : std::nullopt;
}

TEST_P(ColumnFormulaEval, evaluatesOnTheRow)
{
    const EvalCase& c = GetParam();
    const ColumnFormula f = ColumnFormula::parse(QString::fromLatin1(c.formula));
    ASSERT_TRUE(f.isValid()) << c.formula;
    const std::optional<double> v = f.evaluate(rowValue);
    // Presence is compared first, so a 0 cannot pass for "no result", and *c.expected is read only
    // when it is there.
    ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.formula;
    if (v)
        EXPECT_DOUBLE_EQ(*v, *c.expected) << c.formula;
}

// An empty cell beside a filled one counts as 0 (E#*G# is 4 * 0), but when the only columns named
// are empty there is no result: G#+1 is nullopt, not 1.
INSTANTIATE_TEST_SUITE_P(
    ColumnFormulaTest, ColumnFormulaEval,
    ::testing::Values(EvalCase{"E#*F#", 10.0}, EvalCase{"e# * f#", 10.0}, EvalCase{"E#+F#*2", 9.0},
                      EvalCase{"(E#+F#)*2", 13.0}, EvalCase{"-E#+1", -3.0}, EvalCase{"--E#", 4.0},
                      EvalCase{"E#/F#", 1.6}, EvalCase{"AA#-E#/2", 8.0}, EvalCase{"E#*G#", 0.0},
                      EvalCase{"G#*G#", std::nullopt}, EvalCase{"G#+1", std::nullopt},
                      EvalCase{"E#/H#", std::nullopt}, EvalCase{"E#/G#", std::nullopt},
                      EvalCase{"1.5*2", 3.0}, EvalCase{"E#-F#-1", 0.5}));

TEST(ColumnFormulaTest, malformedTextIsInvalid)
{
    for (const char* bad : {"", "E", "E#*", "*E#", "(E#", "E#)", "E#F#", "BA#", "E#*2x", "1..2"})
        EXPECT_FALSE(ColumnFormula::parse(QString::fromLatin1(bad)).isValid()) << bad;
    // Evaluating an invalid formula is allowed and yields no value.
    EXPECT_FALSE(ColumnFormula::parse(QStringLiteral("E#*")).evaluate(rowValue).has_value());
}

TEST(ColumnFormulaTest, referencedColumnsAreListedOnce)
{
    EXPECT_EQ(ColumnFormula::parse(QStringLiteral("E#*F#+E#/AZ#")).referencedColumns(), (QList<int>{5, 6, 52}));
    EXPECT_TRUE(ColumnFormula::parse(QStringLiteral("2*3")).referencedColumns().isEmpty());
}

} // namespace
