#include "app/mainwindow/mdiMain.h"

#include "app/mainwindow/ProductInfo.h"
#include "app/session/SessionSwitch.h"
#include "app/mainwindow/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

mdiMain::mdiMain(const std::optional<MainWindowOpening>& opening, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(productinfo::Maker));
    m_area = new QMdiArea(this);
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    resize(1024, 720);
    buildSystemMenu();
    showMainWindow(opening);
}

mdiMain::~mdiMain()
{
    // The main window goes with the frame; there is no menu bar left to switch then.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
}

void mdiMain::buildSystemMenu()
{
    m_systemMenu = new QMenu(QStringLiteral("系统(&S)"), this);
    m_systemMenu->setObjectName(QStringLiteral("mdiMenuSystem"));
    QAction* logout = m_systemMenu->addAction(QStringLiteral("更换操作员"));
    logout->setObjectName(QStringLiteral("mdiMenuLogout"));
    connect(logout, &QAction::triggered, this, [] { mdlMain::changeOperator(true); });
    QAction* exit = m_systemMenu->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("mdiMenuExit"));
    connect(exit, &QAction::triggered, this, [] { QApplication::quit(); });
}

void mdiMain::showMainWindow(const std::optional<MainWindowOpening>& opening)
{
    m_main = new frmMain(opening);
    QMdiSubWindow* sub = m_area->addSubWindow(m_main);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] { useMenusOf(nullptr); });
    keepCommandKeys(sub);
    sub->showMaximized();
    useMenusOf(m_main);
}

// The sub window's own menu closes it with Ctrl+W, the key of the goods list; two actions on one
// key trigger neither, so the main window's commands keep their keys and the sub window gives
// them up.
void mdiMain::keepCommandKeys(QMdiSubWindow* sub)
{
    QList<QKeySequence> taken;
    for (const MainCommand& command : m_main->commands())
        if (!command.shortcut.isEmpty())
            taken << command.shortcut;
    for (QAction* action : sub->systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        keys.removeIf([&](const QKeySequence& key) { return taken.contains(key); });
        action->setShortcuts(keys);
    }
}

void mdiMain::useMenusOf(frmMain* child)
{
    menuBar()->clear();
    if (!child) {
        menuBar()->addMenu(m_systemMenu);
        return;
    }
    for (QMenu* menu : child->menus())
        menuBar()->addMenu(menu);
}
