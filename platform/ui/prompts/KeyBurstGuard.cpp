#include "platform/ui/prompts/KeyBurstGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

KeyBurstGuard::KeyBurstGuard(QWidget& box) : m_box(box)
{
    m_sinceLastKey.start();
    qApp->installEventFilter(this);
}

KeyBurstGuard::~KeyBurstGuard()
{
    qApp->removeEventFilter(this);
}

bool KeyBurstGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != &m_box && !m_box.isAncestorOf(widget)))
        return false;
    // A key the focused button passes over goes on to the box: the same press, seen again.
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Press press{key, key->timestamp(), key->key()};
    if (press == m_last)
        return m_dropping;
    m_last = press;
    m_dropping = m_sinceLastKey.restart() < MinGapMs;
    return m_dropping;
}

} // namespace ui
