/*
 * Turns Enter into a focus move with one event filter shared by a list of widgets.
 */
#include "app/EnterMovesFocus.h"

#include "platform/ui/FocusChain.h"

#include <QKeyEvent>
#include <QWidget>

void EnterMovesFocus::install(QObject* owner, const QList<QWidget*>& widgets)
{
    auto* filter = new EnterMovesFocus(owner);
    for (QWidget* w : widgets)
        w->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::FocusChain::next(static_cast<QWidget*>(watched));
            // Swallows the key, so the box itself never sees Enter; other keys take the normal
            // path.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
