#include "platform/ui/input/EnterMovesFocus.h"

#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/FocusChain.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace ui {

void EnterMovesFocus::install(QObject* owner, const QList<QWidget*>& widgets, QAbstractButton* confirm)
{
    auto* filter = new EnterMovesFocus(owner);
    filter->m_widgets = widgets;
    filter->m_confirm = confirm;
    for (QWidget* w : widgets)
        w->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A date typed is judged before the focus leaves or the window is confirmed with it.
            if (auto* date = qobject_cast<DatePicker*>(watched); date && !date->takeTyped())
                return true;
            // The last box that takes input confirms; hidden or disabled ones behind it do not count.
            QWidget* last = nullptr;
            for (QWidget* w : std::as_const(m_widgets))
                if (w->isVisibleTo(w->window()) && w->isEnabled())
                    last = w;
            if (m_confirm && watched == last)
                m_confirm->click();
            else
                FocusChain::next(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
