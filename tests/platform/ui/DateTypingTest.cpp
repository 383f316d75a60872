/*
 * Drives the typing behind a date box without a widget. Keys go one at a time into the sections of
 * a format, and only when the entry ends is the whole judged as a date. A test selects a section,
 * feeds type() and backspace(), then reads text() for what stands in the box, date() for the
 * outcome and shown() for the wording of a refusal. An impossible date is kept as typed and never
 * bent into a possible one, so the user can be told exactly what was refused.
 */
#include "platform/ui/input/DateTyping.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWhole = -1;   // the whole text selected: typing starts with the first section

// text and shown differ when a section is short: "2023-2-29" stays so in the box but is quoted as
// 2023-02-29. A section emptied by Backspace is not padded and is quoted empty.
struct Case {
    const char* what;
    QString format;
    // Given both to the constructor and to date(); sections that were not typed keep its values.
    // In a month box it also supplies the day: 31 January with month 02 typed gives 29 February
    // 2024.
    QDate from;
    int section;          // selected when the typing starts
    QString keys;         // '\b' is Backspace
    QString text;         // what the box shows at the end
    QDate date;           // invalid: no such date
    QString shown;        // what a refusal quotes
};

// Each case types into a box showing `from` and reads the typing when the entry ends.
TEST(DateTypingTest, sectionsKeepWhatWasTypedUntilTheWholeIsJudged)
{
    // A full section passes the typing on by itself, so 20240230 splits after four and after two
    // digits; a separator ends a section sooner. The last section has none to pass on to, which is
    // why the third digit of day 155 is kept and makes the date invalid.
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // A 12 or 13 in a result that the keys did not give is a section left as it was.
    const QDate from(2026, 12, 13);
    const QList<Case> cases = {
        {"a day February lacks, no separators", iso, from, kWhole, QStringLiteral("20240230"),
         QStringLiteral("2024-02-30"), QDate(), QStringLiteral("2024-02-30")},
        {"the same with separators", iso, from, kWhole, QStringLiteral("2024-02-30"), QStringLiteral("2024-02-30"), QDate(),
         QStringLiteral("2024-02-30")},
        {"short sections end at a separator", iso, from, kWhole, QStringLiteral("2023-2-29"), QStringLiteral("2023-2-29"),
         QDate(), QStringLiteral("2023-02-29")},
        {"month 13, day 45", iso, from, kWhole, QStringLiteral("20241345"), QStringLiteral("2024-13-45"), QDate(),
         QStringLiteral("2024-13-45")},
        {"full-width digits and dashes", iso, from, kWhole, QStringLiteral("２０２４－０３－０５"),
         QStringLiteral("2024-03-05"), QDate(2024, 3, 5), QStringLiteral("2024-03-05")},
        {"slashes and full-width slashes", iso, from, kWhole, QStringLiteral("2024/3／5"), QStringLiteral("2024-3-5"),
         QDate(2024, 3, 5), QStringLiteral("2024-03-05")},
        {"leap day", iso, from, kWhole, QStringLiteral("20240229"), QStringLiteral("2024-02-29"), QDate(2024, 2, 29),
         QStringLiteral("2024-02-29")},
        {"the year alone; month and day stay", iso, from, 0, QStringLiteral("2024"), QStringLiteral("2024-12-13"),
         QDate(2024, 12, 13), QStringLiteral("2024-12-13")},
        {"the day alone", iso, from, 2, QStringLiteral("5"), QStringLiteral("2026-12-5"), QDate(2026, 12, 5),
         QStringLiteral("2026-12-05")},
        {"31 in a month of 30 is not rolled on", iso, from, 1, QStringLiteral("0631"), QStringLiteral("2026-06-31"), QDate(),
         QStringLiteral("2026-06-31")},
        {"a digit too many is not cut off", iso, from, kWhole, QStringLiteral("2024-1-155"), QStringLiteral("2024-1-155"),
         QDate(), QStringLiteral("2024-01-155")},
        {"a short year", iso, from, kWhole, QStringLiteral("24-1-1"), QStringLiteral("24-1-1"), QDate(),
         QStringLiteral("0024-01-01")},
        {"Backspace after a full year takes back its last digit", iso, from, kWhole, QStringLiteral("2025\b4"),
         QStringLiteral("2024-12-13"), QDate(2024, 12, 13), QStringLiteral("2024-12-13")},
        {"Backspace on a selected section empties it", iso, from, 2, QStringLiteral("\b"), QStringLiteral("2026-12-"),
         QDate(), QStringLiteral("2026-12-")},
        {"a day 00", iso, from, 2, QStringLiteral("00"), QStringLiteral("2026-12-00"), QDate(), QStringLiteral("2026-12-00")},
        {"a month box keeps the day within the month", QStringLiteral("yyyy-MM"), QDate(2024, 1, 31), 1,
         QStringLiteral("02"), QStringLiteral("2024-02"), QDate(2024, 2, 29), QStringLiteral("2024-02")},
        {"a month box refuses month 13", QStringLiteral("yyyy-MM"), QDate(2024, 1, 31), 1, QStringLiteral("13"),
         QStringLiteral("2024-13"), QDate(), QStringLiteral("2024-13")},
        // A short entry names the last sections; the ones before stay as the box showed them.
        {"a day typed where the year starts", iso, from, kWhole, QStringLiteral("01"), QStringLiteral("01-12-13"),
         QDate(2026, 12, 1), QStringLiteral("2026-12-01")},
        {"one digit is a day as well", iso, from, kWhole, QStringLiteral("5"), QStringLiteral("5-12-13"), QDate(2026, 12, 5),
         QStringLiteral("2026-12-05")},
        {"a day ended by a separator", iso, from, kWhole, QStringLiteral("9-"), QStringLiteral("9-12-13"), QDate(2026, 12, 9),
         QStringLiteral("2026-12-09")},
        {"month and day", iso, from, kWhole, QStringLiteral("2-28"), QStringLiteral("2-28-13"), QDate(2026, 2, 28),
         QStringLiteral("2026-02-28")},
        {"a short day past the month's end is refused as meant", iso, QDate(2026, 11, 13), kWhole, QStringLiteral("31"),
         QStringLiteral("31-11-13"), QDate(), QStringLiteral("2026-11-31")},
        {"a short day 0", iso, from, kWhole, QStringLiteral("0"), QStringLiteral("0-12-13"), QDate(), QStringLiteral("2026-12-00")},
        {"three digits are no short entry", iso, from, kWhole, QStringLiteral("123"), QStringLiteral("123-12-13"), QDate(),
         QStringLiteral("0123-12-13")},
        {"a month typed where a month box starts", QStringLiteral("yyyy-MM"), QDate(2024, 1, 31), kWhole, QStringLiteral("2"),
         QStringLiteral("2-01"), QDate(2024, 2, 29), QStringLiteral("2024-02")},
    };
    // A short entry is laid out from the left but read from the right. "2-28" stands in the year
    // and month sections, so the box shows 2-28-13, yet it means month 2, day 28 of the box's
    // year: 2026-02-28. "24-1-1" fills every section and "123" is too long for a day, so both keep
    // their leading digits as the year.
    for (const Case& c : cases) {
        ui::DateTyping typing(c.format, c.from);
        // kWhole is not a section number, so it must be turned into 0 before select().
        typing.select(c.section == kWhole ? 0 : c.section);
        for (const QChar key : c.keys) {
            if (key == QLatin1Char('\b'))
                typing.backspace();
            else
                typing.type(key);
        }
        EXPECT_EQ(typing.text(), c.text) << c.what;
        // Null dates compare equal, so a case expecting QDate() does check that the entry was
        // refused.
        EXPECT_EQ(typing.date(c.from), c.date) << c.what;
        EXPECT_EQ(typing.shown(), c.shown) << c.what;
    }
}

TEST(DateTypingTest, onlyDigitsAndSeparatorsAreTyped)
{
    // Both ends of the ASCII and the full-width digits, and the three separators in both widths.
    for (const QChar c : QStringLiteral("09０９-/.－／．"))
        EXPECT_TRUE(ui::DateTyping::takes(c)) << QString(c).toStdString();
    for (const QChar c : QStringLiteral("a年 :"))
        EXPECT_FALSE(ui::DateTyping::takes(c)) << QString(c).toStdString();
}

// Positions in the text as typed so far, sections of any length.
TEST(DateTypingTest, aPositionFallsInTheSectionItTouches)
{
    // The dash ends the month after one digit, which moves the day's start from 8 to 7. The year
    // then touches positions 0 to 4, the month 5 and 6, the day 7 to 9; offsets taken from the
    // format would wrongly put 7 in the month.
    ui::DateTyping typing(QStringLiteral("yyyy-MM-dd"), QDate(2026, 12, 13));
    typing.select(1);
    typing.type(QLatin1Char('3'));
    typing.type(QLatin1Char('-'));
    ASSERT_EQ(typing.text(), QStringLiteral("2026-3-13"));
    const QList<std::pair<int, int>> cases = {{0, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 2}, {9, 2}};
    for (const auto& [position, section] : cases)
        EXPECT_EQ(typing.sectionAt(position), section) << position;
    EXPECT_EQ(typing.sectionStart(2), 7);
    // Ending the month went on to the day and selected it, so the next digit replaces the 13
    // instead of being added to it.
    EXPECT_EQ(typing.current(), 2);
    EXPECT_TRUE(typing.isSelected());
}

} // namespace
