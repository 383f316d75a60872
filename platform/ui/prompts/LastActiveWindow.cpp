/*
 * Keeps a short history of the windows that had focus, fed by QApplication's focusChanged signal,
 * and hands back the newest one still visible. The tracker is a direct child of the application,
 * which owns it and is where the static methods look it up. Until follow has run, window gives
 * nullptr.
 */
#include "platform/ui/prompts/LastActiveWindow.h"

#include <QApplication>
#include <QWidget>

namespace ui {

namespace {

LastActiveWindow* instance()
{
    return qApp ? qApp->findChild<LastActiveWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void LastActiveWindow::follow(QApplication& app)
{
    if (instance())
        return;
    auto* tracker = new LastActiveWindow(&app);
    connect(&app, &QApplication::focusChanged, tracker, [tracker](QWidget*, QWidget* now) {
        if (now)
            tracker->worked(now->window());
    });
}

void LastActiveWindow::worked(QWidget* window)
{
    // Windows closed since are forgotten; a few are kept, enough for the dialogs over a window.
    constexpr qsizetype kKept = 16;
    // Taking the window out before appending keeps it listed once: A, B, then A again leaves B, A.
    m_windows.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
    m_windows << window;
    if (m_windows.size() > kKept)
        m_windows.removeFirst();
}

QWidget* LastActiveWindow::window()
{
    const LastActiveWindow* tracker = instance();
    if (!tracker)
        return nullptr;
    for (auto it = tracker->m_windows.crbegin(); it != tracker->m_windows.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

} // namespace ui
