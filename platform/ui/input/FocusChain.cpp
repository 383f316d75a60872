/*
 * Walks the ring of Qt's focus chain in either direction to the nearest widget that takes Tab, and
 * focuses it; coming round to the start changes nothing.
 */
#include "platform/ui/input/FocusChain.h"

#include <QWidget>

namespace ui {

namespace {

bool takesTab(const QWidget* w, const QWidget* from)
{
    // Widgets inside `from` are passed over, or the focus would land on an inner part of the same
    // box.
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !FocusChain::isInside(w, from)
        && !w->focusProxy();
}

void move(QWidget* from, bool forward)
{
    if (!from)
        return;
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w && w != from && !takesTab(w, from));
    if (w && w != from)
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace

void FocusChain::next(QWidget* from)
{
    move(from, true);
}

void FocusChain::previous(QWidget* from)
{
    move(from, false);
}

bool FocusChain::isInside(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == root)
            return true;
    return false;
}

} // namespace ui
