/*
 * Builds the parts that the module's dialogs have in common. Each helper creates its widget as a
 * child of the parent passed in, so Qt deletes it with that parent; menu and tool bar both close
 * through QDialog::reject, which ends the dialog as rejected.
 */
#include "modules/selfreport/ModuleWindow.h"

#include "platform/ui/widgets/KeyedToolBar.h"

#include <QDialog>
#include <QMenuBar>
#include <QPushButton>

namespace selfreport {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in an input field
    // could press one.
    b->setAutoDefault(false);
    return b;
}

QMenuBar* fileMenu(QDialog* window, const QKeySequence& closeKey)
{
    auto* menuBar = new QMenuBar(window);
    QMenu* file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    QAction* close = file->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("MenuClose"));
    close->setShortcut(closeKey);
    QObject::connect(close, &QAction::triggered, window, &QDialog::reject);
    return menuBar;
}

ui::KeyedToolBar* toolBar(QDialog* window, const QList<std::pair<QString, QString>>& buttons,
                          const std::function<void(const QString&)>& act)
{
    auto* bar = new ui::KeyedToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    for (const auto& [key, caption] : buttons)
        bar->addButton(key, caption);
    bar->addSeparatorItem();
    bar->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // With `window` as context object the connection ends with the dialog; `act` is copied, so
    // whatever it refers to must live as long.
    QObject::connect(bar, &ui::KeyedToolBar::clicked, window, [window, act](const QString& key) {
        if (key == QLatin1String("Exit"))
            window->reject();
        else
            act(key);
    });
    return bar;
}

} // namespace selfreport
