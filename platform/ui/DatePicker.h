#pragma once

#include <QDateEdit>

namespace ui {

// A date box with a calendar. Whatever the display format ("yyyy-MM-dd", "yyyy-MM"), the
// value is a whole date and isoText() is "yyyy-MM-dd".
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QString isoText() const;
    bool setIsoText(const QString& text);   // false when the text is not an ISO date
};

} // namespace ui
