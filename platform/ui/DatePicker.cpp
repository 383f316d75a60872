#include "platform/ui/DatePicker.h"

#include "platform/ui/PromptService.h"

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
