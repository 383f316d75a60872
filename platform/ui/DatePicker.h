#pragma once

#include <QDateEdit>

namespace ui {

// A date box with a calendar. Whatever the display format ("yyyy-MM-dd", "yyyy-MM"), the
// value is a whole date and isoText() is "yyyy-MM-dd". A typed date that does not exist
// (2024-02-30) is refused with a message and the box goes back to its date; it is never
// moved to a neighbouring date.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QString isoText() const;
    bool setIsoText(const QString& text);   // false when the text is not an ISO date

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isImpossibleDate(const QString& input) const;

    mutable bool m_refusing = false;
};

} // namespace ui
