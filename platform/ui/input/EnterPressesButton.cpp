/*
 * Turns a plain Enter on a button into a click, by an event filter that is the button's own child
 * and so goes with it.
 */
#include "platform/ui/input/EnterPressesButton.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace ui {

void EnterPressesButton::install(QAbstractButton* button)
{
    button->installEventFilter(new EnterPressesButton(button));
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The numeric pad's Enter carries KeypadModifier, so that one is let pass.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            static_cast<QAbstractButton*>(watched)->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
