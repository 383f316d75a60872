// A report cell shows the number its record holds in full, however it came: a number, a text
// of digits, or a text in exponent form that an engine once wrote.
#include "platform/report/ValueFormatter.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueFormatterTest, LargeRoundFiguresShowWhole)
{
    struct Case {
        rk::FieldType type;
        const char* format;
        QVariant value;
        const char* shown;
    };
    const Case cases[] = {
        {rk::FieldType::Float, "#,##0.00", 3000000.0, "3,000,000.00"},
        {rk::FieldType::Float, "#,##0.00", QStringLiteral("3e+06"), "3,000,000.00"},
        {rk::FieldType::Float, "#,##0.00", QStringLiteral("30000000000"), "30,000,000,000.00"},
        {rk::FieldType::Float, "", 30000000000.0, "30000000000"},
        {rk::FieldType::Float, "", QStringLiteral("3E+10"), "30000000000"},
        {rk::FieldType::Text, "", 3000000.0, "3000000"},
        {rk::FieldType::Text, "", 2.5, "2.5"},
        {rk::FieldType::Text, "", QStringLiteral("3e+06"), "3e+06"},   // a text field's text is its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(rk::ValueFormatter(c.type, QString::fromLatin1(c.format), false)(c.value).toStdString(), c.shown)
            << c.value.toString().toStdString() << " as " << c.format;
}

} // namespace
