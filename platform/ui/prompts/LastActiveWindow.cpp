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
            tracker->m_window = now->window();
    });
}

QWidget* LastActiveWindow::window()
{
    const LastActiveWindow* tracker = instance();
    QWidget* last = tracker ? tracker->m_window.data() : nullptr;
    return last && last->isVisible() ? last : nullptr;
}

} // namespace ui
