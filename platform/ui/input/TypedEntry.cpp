#include "platform/ui/input/TypedEntry.h"

#include "platform/ui/input/FocusChain.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace ui {

TypedEntry::TypedEntry(QWidget* box, std::function<bool()> end) : QObject(box), m_box(box), m_end(std::move(end))
{
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

TypedEntry::~TypedEntry()
{
    disconnect(m_focusWatch);   // the box's children going away move the focus
    if (m_watching)
        qApp->removeEventFilter(this);
}

void TypedEntry::addPart(QWidget* part)
{
    m_parts.append(part);
}

// The application is watched only while the focus is in the box: at most one box at a time,
// and a box inside another (a date cell in a grid).
void TypedEntry::focusMoved(QWidget* now)
{
    const bool inside = now && FocusChain::isInside(now, m_box);
    if (inside == m_watching)
        return;
    m_watching = inside;
    if (inside)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TypedEntry::isPart(const QObject* object) const
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return false;
    if (FocusChain::isInside(widget, m_box))
        return true;
    return std::any_of(m_parts.cbegin(), m_parts.cend(),
                       [widget](const QPointer<QWidget>& part) { return part && FocusChain::isInside(widget, part); });
}

// A click that moves the focus has ended the entry before it arrives here (the box is no longer
// watched); what still arrives is a click on a control that leaves the focus where it is.
bool TypedEntry::eventFilter(QObject* watched, QEvent* event)
{
    const bool shortcut = event->type() == QEvent::Shortcut;
    const bool click = event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
                       && static_cast<QWidget*>(watched)->window() == m_box->window();
    if ((!shortcut && !click) || isPart(watched))
        return false;
    return !m_end();
}

} // namespace ui
