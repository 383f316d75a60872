/*
 * Catches F1 for the whole application through one event filter and opens the manual at a page
 * chosen from the window and the running menu command. setRunningCommand() stores that command's
 * name, and eventFilter() reads it when the key arrives. openManual() is the common way in and
 * shows a warning when the manual is not there.
 */
#include "app/mainwindow/HelpKey.h"

#include "app/mainwindow/ManualPages.h"
#include "app/mainwindow/frmHelp.h"
#include "common/Session.h"
#include "platform/ui/prompts/PromptService.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

namespace {

QString& running()
{
    static QString name;
    return name;
}

} // namespace

QString HelpKey::runningCommand()
{
    return running();
}

void HelpKey::setRunningCommand(const QString& name)
{
    running() = name;
}

void HelpKey::install(QCoreApplication& app)
{
    // The filter is a direct child of the application, so a second call finds it and adds no
    // other.
    if (!app.findChild<HelpKey*>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new HelpKey(&app));
}

void HelpKey::openManual(QWidget* window, const QString& page)
{
    const ManualPages manual = ManualPages::ofProgram();
    if (!manual.exists()) {
        ui::prompts().message(QStringLiteral("找不到帮助文件：%1\n请重新安装本程序，用户使用手册随程序装在程序文件夹的 manual 文件夹里。")
                                  .arg(QDir::toNativeSeparators(manual.indexPath())),
                              session().msgTitle, ui::Icon::Warning);
        return;
    }
    // An empty page name means the manual's start page.
    frmHelp::open(window, page.isEmpty() ? manual.indexPath() : page);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also delivers a key press to the native window object, which is no widget; passing that
    // over keeps one press from being handled there too.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // F1 with a modifier goes on to the window as usual, and holding the key down does not open
    // the manual again and again.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    // A menu or list dropped down stands for the window it belongs to.
    if (window->windowType() == Qt::Popup && QApplication::activeWindow())
        window = QApplication::activeWindow();
    // The help window's own F1 goes to the start page.
    if (qobject_cast<frmHelp*>(window)) {
        // The help window's parent is passed, so that the help window is not opened over itself.
        openManual(window->parentWidget(), QString());
        return true;
    }
    openManual(window, ManualPages::ofProgram().pageForKey(*window, running()));
    return true;
}
