#include "platform/ui/DatePicker.h"

#include "platform/ui/PromptService.h"

#include <QKeyEvent>
#include <QLineEdit>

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

// A clerk selects all and types a whole date, separators included: a digit typed over the whole
// text starts in the first section (Qt would keep the old year), and a separator typed where a
// full section has already moved on to the next one is taken as said (Qt would skip a section).
void DatePicker::keyPressEvent(QKeyEvent* event)
{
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

void DatePicker::fixup(QString& input) const
{
    if (!isImpossibleDate(input)) {
        QDateEdit::fixup(input);
        return;
    }
    const QString typed = input;
    input = date().toString(displayFormat());
    if (m_refusing)
        return;
    m_refusing = true;
    prompts().message(QStringLiteral("日期“%1”不存在，请重新输入。").arg(typed), prompts().defaultTitle(), Icon::Warning);
    m_refusing = false;
}

} // namespace ui
