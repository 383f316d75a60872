#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

// A date as a clerk types it into a date box or a date cell: section by section in the order
// of the display format (year, month, day), each section keeping exactly the digits typed into
// it. A full section moves on to the next one, and so does a separator. Nothing is judged
// while the typing goes on, so that the month never clamps the day before the day is typed;
// date() judges the whole when the entry ends.
class DateTyping {
public:
    // "yyyy-MM-dd" or "yyyy-MM"; the sections start as `from` shows in that format.
    DateTyping(const QString& displayFormat, const QDate& from);

    // Whether `typed` is something a date is typed with: a digit or a separator, plain or
    // full-width as a Chinese input method gives them.
    static bool takes(QChar typed);

    void type(QChar typed);
    void backspace();
    void clearSection();
    // The operator went to a section: the next digit starts it anew.
    void select(int section);
    void step(int by);

    QString text() const;
    int current() const { return m_current; }
    bool isSelected() const { return m_selected; }
    int sectionStart(int section) const;
    int sectionLength(int section) const { return m_typed.at(section).size(); }
    int sectionAt(int position) const;

    // The date typed, or an invalid date when there is no such day; the day comes from `base`
    // when the format shows none (kept within the month). A short entry (one or two digits
    // where the year starts, and perhaps what follows them) names the last sections: "5" is
    // the 5th and "12-5" the 5th of December, of the month and year the box showed.
    QDate date(const QDate& base) const;
    // What was typed as the operator means it, short months and days padded: 2024-2-30 reads
    // "2024-02-30", and a short entry shows with the sections it left out.
    QString shown() const;

private:
    struct Section {
        QChar letter;     // y, M or d
        int width = 0;
        QString after;    // the literal text that follows it
    };

    void typeDigit(QChar digit);
    void typeSeparator();
    bool isShortEntry() const;
    // The sections' texts as the operator means them, a short entry moved to the end.
    QStringList meant() const;

    QList<Section> m_sections;
    QStringList m_typed;
    QStringList m_from;           // the sections as the box showed them before the typing
    QList<bool> m_touched;        // sections typed into
    int m_current = 0;
    bool m_selected = true;
    bool m_justMovedOn = false;   // a full section moved on; a separator typed next is not another move
};

} // namespace ui
