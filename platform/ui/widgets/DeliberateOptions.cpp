/*
 * Filters a menu's events and swallows Return, Enter or Space on a checkable entry until the mouse
 * or another key has been used since the menu was shown.
 */
#include "platform/ui/widgets/DeliberateOptions.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

namespace ui {

namespace {

bool isAnswerKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

DeliberateOptions::DeliberateOptions(QMenu* menu) : QObject(menu), m_menu(menu)
{
}

void DeliberateOptions::install(QMenu* menu)
{
    menu->installEventFilter(new DeliberateOptions(menu));
}

bool DeliberateOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_menu)
        return false;
    if (event->type() == QEvent::Show || event->type() == QEvent::MouseMove) {
        // Showing clears the flag, so each opening starts guarded again.
        m_moved = event->type() == QEvent::MouseMove;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (!isAnswerKey(key)) {
        m_moved = true;
        return false;
    }
    const QAction* current = m_menu->activeAction();
    // True keeps the key from the menu; commands, and a menu with no highlighted entry, get it as
    // usual.
    return !m_moved && current && current->isCheckable();
}

} // namespace ui
