#include "platform/ui/DatePicker.h"

#include "platform/ui/PromptService.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace ui {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

QString DatePicker::isoText() const
{
    return date().toString(Qt::ISODate);
}

bool DatePicker::setIsoText(const QString& text)
{
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        return false;
    setDate(d);
    return true;
}

// Every digit of the format typed, yet no such day.
bool DatePicker::isImpossibleDate(const QString& input) const
{
    const QString format = displayFormat();
    if (input.size() != format.size())
        return false;
    for (int i = 0; i < format.size(); ++i) {
        const bool digitPlace = QStringLiteral("yMd").contains(format.at(i));
        if (digitPlace ? !input.at(i).isDigit() : input.at(i) != format.at(i))
            return false;
    }
    return !QDate::fromString(input, format).isValid();
}

QValidator::State DatePicker::validate(QString& input, int& pos) const
{
    // Qt would move the day into the month (2024-02-30 becomes 2024-02-29); keep it as typed
    // so that fixup() refuses it.
    if (isImpossibleDate(input))
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

// A whole date typed over the whole text, as said: "2024-02-30", "2024/2/30" or "20240230".
QString DatePicker::impossibleTyped() const
{
    static const QRegularExpression whole(QStringLiteral("^(\\d{4})(?:[-/.](\\d{1,2})[-/.](\\d{1,2})|(\\d{2})(\\d{2}))$"));
    const QRegularExpressionMatch m = whole.match(m_typed);
    if (!m_typing || !m.hasMatch())
        return QString();
    const int year = m.captured(1).toInt();
    const int month = (m.captured(2).isEmpty() ? m.captured(4) : m.captured(2)).toInt();
    const int day = (m.captured(3).isEmpty() ? m.captured(5) : m.captured(3)).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31 || QDate(year, month, day).isValid())
        return QString();
    return QStringLiteral("%1-%2-%3").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

// Qt completes a day that cannot take a second digit (3 in February) and drops what follows,
// so the characters typed over the whole text are kept to be judged whole.
void DatePicker::followTyping(const QKeyEvent* event)
{
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed.at(0).isPrint();
    const QLineEdit* edit = lineEdit();
    if (character && edit->hasSelectedText() && edit->selectedText() == edit->text()) {
        m_typing = true;
        m_typed = typed;
        m_beforeTyping = date();
        return;
    }
    if (!m_typing)
        return;
    const int key = event->key();
    if (character)
        m_typed += typed;
    else if (key == Qt::Key_Backspace)
        m_typed.chop(1);
    else if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        m_typing = false;
}

bool DatePicker::refuseImpossible()
{
    QString typed = impossibleTyped();
    QDate back = m_beforeTyping;
    if (typed.isEmpty() && isImpossibleDate(text())) {
        typed = text();
        back = date();
    }
    m_typing = false;
    if (typed.isEmpty())
        return false;
    setDate(back);
    tellImpossible(typed);
    selectAll();
    return true;
}

void DatePicker::tellImpossible(const QString& typed) const
{
    if (m_refusing)
        return;
    m_refusing = true;
    prompts().message(QStringLiteral("日期“%1”不存在，请重新输入。").arg(typed), prompts().defaultTitle(), Icon::Warning);
    m_refusing = false;
}

// A clerk selects all and types a whole date, separators included: a digit typed over the whole
// text starts in the first section (Qt would keep the old year), and a separator typed where a
// full section has already moved on to the next one is taken as said (Qt would skip a section).
void DatePicker::keyPressEvent(QKeyEvent* event)
{
    followTyping(event);
    const int key = event->key();
    const bool leaving = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (leaving && refuseImpossible()) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    QLineEdit* edit = lineEdit();
    if (typed.size() == 1 && typed.at(0).isDigit() && edit->hasSelectedText() && edit->selectedText() == edit->text())
        setSelectedSection(sectionAt(0));
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (typed.size() == 1 && !typed.at(0).isDigit() && at > 0 && edit->text().at(at - 1) == typed.at(0)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// Entered by Tab or Shift+Tab the whole date is selected, so a date typed next is taken whole;
// Qt would select only the first or the last section and type a year into the day.
void DatePicker::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    refuseImpossible();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::fixup(QString& input) const
{
    if (!isImpossibleDate(input)) {
        QDateEdit::fixup(input);
        return;
    }
    const QString typed = input;
    input = date().toString(displayFormat());
    tellImpossible(typed);
}

} // namespace ui
