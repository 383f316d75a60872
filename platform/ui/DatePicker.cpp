#include "platform/ui/DatePicker.h"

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

} // namespace ui
