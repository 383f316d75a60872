#pragma once

#include "platform/ui/input/DateTyping.h"

#include <QDate>
#include <QDateEdit>
#include <optional>

namespace ui {

// A date box with a calendar, and the editor of date cells. Whatever the display format
// ("yyyy-MM-dd", "yyyy-MM"), the value is a whole date and isoText() is "yyyy-MM-dd".
// A date is typed section by section (or over the whole text, separators or not, digits plain
// or full-width) and kept as typed until the entry ends (Enter, Tab, the focus leaving, a
// shortcut or a click elsewhere in the window, or takeTyped() from a grid); only then is it
// judged whole. A date that does not exist is
// refused with a message, and the box keeps the date it had before the typing: it is never
// moved to a neighbouring date nor completed into another one. Enter, once the date is taken,
// moves the focus on as Tab does, as in every other box of a window.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QString isoText() const;
    bool setIsoText(const QString& text);   // false when the text is not an ISO date

    // Ends the typing: a date that exists becomes the box's date, one that does not is refused
    // as said above. False when refused; true also when nothing was typed.
    bool takeTyped();

    // A grid's date cell leaves Enter to its grid, which moves between the cells.
    void setEnterMovesOn(bool on) { m_enterMovesOn = on; }

Q_SIGNALS:
    void typing();                          // the typed text changed
    void dateEntered(const QDate& date);    // a typed date was taken, even the one the box had

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Cursor {
        int at = 0;
        int length = 0;   // of the selection
        bool operator==(const Cursor&) const = default;
    };

    Cursor cursor() const;
    bool isTyping() const;
    bool typeKey(const QKeyEvent* event);
    DateTyping& typed();
    void showTyped();
    void endTyping();

    std::optional<DateTyping> m_typing;
    Cursor m_left;   // where the last typed key left the cursor
    bool m_enterMovesOn = true;
};

} // namespace ui
