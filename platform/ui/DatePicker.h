#pragma once

#include <QDate>
#include <QDateEdit>

namespace ui {

// A date box with a calendar. Whatever the display format ("yyyy-MM-dd", "yyyy-MM"), the
// value is a whole date and isoText() is "yyyy-MM-dd". A typed date that does not exist
// (2024-02-30), whether typed section by section or in one go over the whole text, is refused
// with a message and the box goes back to the date it had; it is never moved to a
// neighbouring date nor completed into another one.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QString isoText() const;
    bool setIsoText(const QString& text);   // false when the text is not an ISO date

    // Refuses a typed date that does not exist: tells the operator and puts the box back to
    // its date before the typing. False when what was typed is a date.
    bool refuseImpossible();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool isImpossibleDate(const QString& input) const;
    QString impossibleTyped() const;
    void followTyping(const QKeyEvent* event);
    void tellImpossible(const QString& typed) const;

    mutable bool m_refusing = false;
    QString m_typed;          // the characters typed over the whole text, while they go on
    bool m_typing = false;
    QDate m_beforeTyping;
};

} // namespace ui
