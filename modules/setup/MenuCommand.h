#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <functional>

// Adds a menu entry that runs `run` in the lifetime of `context`.
inline QAction* addCommand(QMenu* menu, const QString& caption, QObject* context, std::function<void()> run,
                           const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, context, [run = std::move(run)] { run(); });
    return action;
}
