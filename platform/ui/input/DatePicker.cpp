#include "platform/ui/input/DatePicker.h"

#include "platform/ui/input/FocusChain.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/input/TypedEntry.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

bool isPlainEnter(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    new TypedEntry(this, [this] { return takeTyped(); });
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

// A date the program put into the box meanwhile ends the typing unseen.
bool DatePicker::isTyping() const
{
    return m_typing && lineEdit()->text() == m_typing->text();
}

void DatePicker::endTyping()
{
    m_typing.reset();
    lineEdit()->blockSignals(false);
}

DatePicker::Cursor DatePicker::cursor() const
{
    const QLineEdit* edit = lineEdit();
    return Cursor{edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition(),
                  int(edit->selectedText().size())};
}

// The typing under way, or a new one over the date shown. It goes on in the section the
// cursor is in, the first one when the whole text is selected.
DateTyping& DatePicker::typed()
{
    const Cursor now = cursor();
    if (!isTyping()) {
        endTyping();
        m_typing.emplace(displayFormat(), date());
        // The spin box must not read a half-typed date: it would correct it on the spot.
        lineEdit()->blockSignals(true);
        m_typing->select(now.length == lineEdit()->text().size() ? 0 : m_typing->sectionAt(now.at));
    } else if (now != m_left) {
        m_typing->select(m_typing->sectionAt(now.at));   // the operator went to another section
    }
    return *m_typing;
}

void DatePicker::showTyped()
{
    QLineEdit* edit = lineEdit();
    const int start = m_typing->sectionStart(m_typing->current());
    const int length = m_typing->sectionLength(m_typing->current());
    edit->setText(m_typing->text());
    if (m_typing->isSelected())
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(start + length);
    m_left = cursor();
    Q_EMIT typing();
}

bool DatePicker::takeTyped()
{
    if (!isTyping()) {
        endTyping();
        return true;
    }
    const DateTyping typed = *m_typing;
    endTyping();
    const QDate entered = typed.date(date());
    if (entered.isValid() && entered >= minimumDate() && entered <= maximumDate()) {
        setDate(entered);
        Q_EMIT dateEntered(entered);
        return true;
    }
    setDate(date());   // shows the date from before the typing again
    prompts().message(QStringLiteral("日期“%1”不存在，请重新输入。").arg(typed.shown()), prompts().defaultTitle(), Icon::Warning);
    selectAll();
    return false;
}

// The line edit's validator would pad or clamp a half-typed date while it is set; it is kept
// as typed.
QValidator::State DatePicker::validate(QString& input, int& pos) const
{
    if (m_typing)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

// Digits, separators, Backspace and Delete go into the typing, and so do Left and Right while
// it goes on (they move between its sections); a letter is no part of a date.
bool DatePicker::typeKey(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        typed().backspace();
    } else if (key == Qt::Key_Delete) {
        typed().clearSection();
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (!isTyping())
            return false;
        typed().step(key == Qt::Key_Left ? -1 : 1);
    } else {
        const QString text = event->text();
        if (text.size() != 1 || !text.at(0).isPrint())
            return false;
        if (!DateTyping::takes(text.at(0)))
            return true;
        typed().type(text.at(0));
    }
    showTyped();
    return true;
}

// Any other key ends the typing first: Enter, Up and Down, the calendar's keys.
void DatePicker::keyPressEvent(QKeyEvent* event)
{
    if (typeKey(event)) {
        event->accept();
        return;
    }
    if (!isModifierKey(event->key()) && !takeTyped()) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
    // Qt leaves Enter to the window, which would press a default button or do nothing.
    if (m_enterMovesOn && isPlainEnter(event)) {
        event->accept();
        FocusChain::next(this);
    }
}

// An input method hands over what was typed at once; each character counts as typed.
void DatePicker::inputMethodEvent(QInputMethodEvent* event)
{
    bool any = false;
    for (const QChar c : event->commitString()) {
        if (DateTyping::takes(c)) {
            typed().type(c);
            any = true;
        }
    }
    if (any)
        showTyped();
    event->accept();
}

// The calendar opens on the date the box holds, so what was typed is judged first.
void DatePicker::mousePressEvent(QMouseEvent* event)
{
    if (takeTyped())
        QDateEdit::mousePressEvent(event);
}

// However the box is entered (Tab, Enter moving on, a label's key, a window opening in it) the
// whole date is selected, so a date typed next is taken whole; Qt would select one section and
// type a year into the day. A click leaves the cursor where it lands.
void DatePicker::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        takeTyped();
    QDateEdit::focusOutEvent(event);
}

// Tab leaves the box as it leaves any other box, once what was typed is judged; Qt would step
// through the sections instead.
bool DatePicker::focusNextPrevChild(bool next)
{
    if (!takeTyped())
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace ui
