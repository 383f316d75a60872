/*
 * Holds a date while it is being typed, as one text per run of y, M or d in the display format,
 * and judges it only when date() is asked. Typing and erasing change the current section's text,
 * move between sections and mark in m_touched what the operator changed. meant() settles which
 * section each text belongs to; date() and shown() both read it, so the text shown matches the
 * date judged.
 */
#include "platform/ui/input/DateTyping.h"

#include "platform/ui/input/NumberText.h"

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// takes() and type() both read a character through this, so what one accepts the other
// understands.
QChar plainOf(QChar typed)
{
    if (typed == QChar(0xFF0F))   // full-width solidus
        return QLatin1Char('/');
    return numbertext::plain(QString(typed)).at(0);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

bool isSectionLetter(QChar c)
{
    return c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d');
}

} // namespace

DateTyping::DateTyping(const QString& displayFormat, const QDate& from)
{
    for (int i = 0; i < displayFormat.size();) {
        const QChar c = displayFormat.at(i);
        if (!isSectionLetter(c)) {
            // Text before the first section has nowhere to go and is dropped; later text belongs
            // to the section before it.
            if (!m_sections.isEmpty())
                m_sections.last().after += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < displayFormat.size() && displayFormat.at(i + run) == c)
            ++run;
        // Month and day take two digits even where the format has a single M or d; only the year's
        // width follows its run.
        m_sections.append(Section{c, c == QLatin1Char('y') ? run : 2, QString()});
        m_typed.append(from.toString(QString(run, c)));
        i += run;
    }
    // The texts from before the typing, which meant() falls back on for a short entry.
    m_from = m_typed;
    m_touched = QList<bool>(m_sections.size(), false);
}

bool DateTyping::takes(QChar typed)
{
    const QChar c = plainOf(typed);
    return isDigit(c) || isSeparator(c);
}

void DateTyping::type(QChar typed)
{
    const QChar c = plainOf(typed);
    if (isDigit(c))
        typeDigit(c);
    else if (isSeparator(c))
        typeSeparator();
}

// Digits beyond the last section's width are kept, so that too long a date is refused whole
// instead of being cut to one nobody typed.
void DateTyping::typeDigit(QChar digit)
{
    if (m_sections.isEmpty())
        return;
    QString& typed = m_typed[m_current];
    // The first digit in a selected section replaces its text; later ones are appended.
    if (m_selected)
        typed.clear();
    m_selected = false;
    typed += digit;
    m_touched[m_current] = true;
    m_justMovedOn = false;
    if (typed.size() >= m_sections.at(m_current).width && m_current + 1 < m_sections.size()) {
        select(m_current + 1);
        // Must follow select(), which clears the flag.
        m_justMovedOn = true;
    }
}

// "2024-02-30" and "20240230" read alike: the separator after a full section is the move the
// section has already made.
void DateTyping::typeSeparator()
{
    if (m_justMovedOn) {
        m_justMovedOn = false;
        return;
    }
    // Ends a section that is not full: in "2024-2-" the second separator leaves the month at "2".
    if (m_current + 1 < m_sections.size())
        select(m_current + 1);
}

// Backspace right after a full section moved on takes back that section's last digit.
void DateTyping::backspace()
{
    if (m_sections.isEmpty())
        return;
    // An emptied section also hands Backspace to the one before it.
    if (m_justMovedOn || (!m_selected && m_typed.at(m_current).isEmpty() && m_current > 0)) {
        --m_current;
        m_selected = false;
    }
    m_justMovedOn = false;
    if (m_selected) {
        clearSection();
        return;
    }
    m_typed[m_current].chop(1);
}

void DateTyping::clearSection()
{
    if (m_sections.isEmpty())
        return;
    m_typed[m_current].clear();
    // Clearing counts as a change: the section stays empty, and date() refuses it.
    m_touched[m_current] = true;
    m_selected = false;
    m_justMovedOn = false;
}

void DateTyping::select(int section)
{
    m_current = std::clamp(section, 0, int(m_sections.size()) - 1);
    m_selected = true;
    m_justMovedOn = false;
}

void DateTyping::step(int by)
{
    select(m_current + by);
}

QString DateTyping::text() const
{
    QString text;
    for (int i = 0; i < m_sections.size(); ++i)
        text += m_typed.at(i) + m_sections.at(i).after;
    return text;
}

int DateTyping::sectionStart(int section) const
{
    int start = 0;
    for (int i = 0; i < section; ++i)
        start += m_typed.at(i).size() + m_sections.at(i).after.size();
    return start;
}

int DateTyping::sectionAt(int position) const
{
    // A position at the end of a section still belongs to it: in "2024-02-30", 0 to 4 is the year,
    // 5 to 7 the month.
    for (int i = 0; i + 1 < m_sections.size(); ++i)
        if (position <= sectionStart(i) + m_typed.at(i).size())
            return i;
    return std::max(0, int(m_sections.size()) - 1);
}

// Typed from the year on, the year holding one or two digits, and stopped before the last
// section: no clerk means the year 1 or 12.
bool DateTyping::isShortEntry() const
{
    if (m_sections.isEmpty() || m_sections.first().letter != QLatin1Char('y') || !m_touched.first())
        return false;
    // The touched sections must be an unbroken run from the first, with at least one untouched
    // after them.
    const qsizetype typed = m_touched.indexOf(false);
    if (typed < 0 || m_touched.indexOf(true, typed) >= 0)
        return false;
    const qsizetype yearDigits = m_typed.first().size();
    return yearDigits >= 1 && yearDigits <= 2;
}

QStringList DateTyping::meant() const
{
    if (!isShortEntry())
        return m_typed;
    const qsizetype typed = m_touched.indexOf(false);
    const qsizetype kept = m_sections.size() - typed;
    // Shifts the typed texts to the last sections: over 2024-03-05, "12-25" sits in year and
    // month, and is read as 2024, 12, 25.
    return m_from.mid(0, kept) + m_typed.mid(0, typed);
}

QDate DateTyping::date(const QDate& base) const
{
    int year = base.year();
    int month = base.month();
    std::optional<int> day;
    const QStringList sections = meant();
    for (int i = 0; i < m_sections.size(); ++i) {
        const QString& typed = sections.at(i);
        const Section& section = m_sections.at(i);
        const bool wholeYear = section.letter != QLatin1Char('y') || typed.size() == section.width;
        // An empty or overlong section, or a year short of its width, makes the whole date
        // invalid.
        if (typed.isEmpty() || typed.size() > section.width || !wholeYear)
            return QDate();
        const int value = typed.toInt();
        if (section.letter == QLatin1Char('y'))
            year = value;
        else if (section.letter == QLatin1Char('M'))
            month = value;
        else
            day = value;
    }
    if (!day) {
        const QDate first(year, month, 1);
        if (!first.isValid())
            return QDate();
        // Without a day section the base's day is kept, cut to the month: base day 31 with 2024-02
        // gives 29.
        day = std::min(base.day(), first.daysInMonth());
    }
    return QDate(year, month, *day);
}

QString DateTyping::shown() const
{
    QString text;
    const QStringList sections = meant();
    for (int i = 0; i < m_sections.size(); ++i) {
        const QString& typed = sections.at(i);
        // Padding never cuts, so surplus digits stay visible.
        text += (typed.isEmpty() ? typed : typed.rightJustified(m_sections.at(i).width, QLatin1Char('0')))
                + m_sections.at(i).after;
    }
    return text;
}

} // namespace ui
