/*
 * Assembles the main window from a table of commands: each entry becomes a menu action, and menus,
 * shortcuts and the home page's labels all go through run(), so the same checks guard every way
 * in. The fixed menus are built first; the opening data, handed over by the log-in or read here,
 * then adds the further class entries and the alert's ids. The alert window itself is put off
 * until notice() is called. Settings and rights come from the shared session.
 */
#include "app/mainwindow/frmMain.h"

#include "app/mainwindow/ExtraItemClasses.h"
#include "app/mainwindow/HelpKey.h"
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/MainCommands.h"
#include "app/mainwindow/OwnersWork.h"
#include "app/session/SessionSwitch.h"
#include "app/mainwindow/frmNotice.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/component/ComponentFactory.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ServerPlace.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

frmMain::frmMain(const std::optional<MainWindowOpening>& opening, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(session().msgTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    m_home = new HomePage(session().gItemAllName, this);
    m_home->showKinds(session().allKinds());
    connect(m_home, &HomePage::launched, this, &frmMain::run);
    m_stb1 = new ui::StatusPanels(this);
    m_stb1->setObjectName(QStringLiteral("stb1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_home, 1);
    layout->addWidget(m_stb1);

    // The menus must exist before getTitleCaption, which inserts its entries in front of an action
    // made here.
    buildMenus();
    loadStatusBar();
    getTitleCaption(opening);
}

frmMain::~frmMain() = default;

void frmMain::buildMenus()
{
    for (const MainMenu& m : mainMenus()) {
        auto* menu = new QMenu(m.caption, this);
        menu->setObjectName(m.name);
        m_menus << menu;
    }
    for (const MainCommand& c : mainCommands(session().gItemAllName))
        addCommand(c);
    // Customisation and data exchange are for administrators only.
    if (!session().isAdmin()) {
        // This hides only the menu's title; the refusal of a command marked adminOnly is made in
        // runCommand.
        for (QMenu* menu : m_menus)
            if (menu->objectName() == QLatin1String("MenuHigher"))
                menu->menuAction()->setVisible(false);
    }
}

// Adds one entry in front of `before`, or at the end of its menu when that is null. The command
// always goes to the end of m_commands, so for entries inserted later that list does not follow
// menu order.
QAction* frmMain::addCommand(const MainCommand& command, QAction* before)
{
    QMenu* menu = nullptr;
    for (QMenu* m : m_menus)
        if (m->objectName() == command.menu)
            menu = m;
    Q_ASSERT(menu);
    auto* a = new QAction(menuText(command), menu);
    a->setObjectName(command.name);
    a->setShortcut(command.shortcut);
    a->setVisible(shown(command));
    // The menu hides a separator with nothing shown after it.
    if (command.lineAbove)
        menu->insertSeparator(before);
    menu->insertAction(before, a);
    m_commands << command;
    // The lambdas keep the name, not the command: the reference may be to a temporary of the
    // caller, and run() finds the stored copy by name.
    const QString name = command.name;
    connect(a, &QAction::triggered, this, [this, name] { run(name); });
    // A hidden action answers no keys; a command kept out of the menus keeps its shortcut.
    if (command.hidden && !command.shortcut.isEmpty())
        connect(new QShortcut(command.shortcut, this), &QShortcut::activated, this, [this, name] { run(name); });
    return a;
}

bool frmMain::shown(const MainCommand& command)
{
    // An entry marked withAllKinds shows only while the session's set keeps all kinds; one marked
    // hidden never shows.
    return !command.hidden && (!command.withAllKinds || session().allKinds());
}

void frmMain::showKindsOfSession()
{
    m_home->showKinds(session().allKinds());
    for (const MainCommand& c : std::as_const(m_commands))
        if (c.withAllKinds)
            action(c.name)->setVisible(shown(c));
}

QAction* frmMain::action(const QString& name) const
{
    // Actions are children of their menus and the menus of this window, so the search reaches them
    // by object name. An unknown name gives null.
    return findChild<QAction*>(name);
}

// Looks the command up by name; a name that is not in the list does nothing.
void frmMain::run(const QString& name)
{
    for (const MainCommand& c : m_commands) {
        if (c.name == name) {
            runCommand(c);
            return;
        }
    }
}

// Goes through the checks in turn, and the first that fails ends the command. The session is
// tested first, except for a command that leaves it, because the later checks rely on it. The
// command's own precheck comes before the test of its right.
void frmMain::runCommand(const MainCommand& command)
{
    if (!command.leavesSession && !mdlMain::sessionStands(command.standingInFirstExchange))
        return;
    if (command.adminOnly && !session().isAdmin()) {
        ui::prompts().message(QStringLiteral("您无此权限！请与系统管理员联系"), session().msgTitle, ui::Icon::Warning);
        return;
    }
    if (command.ownersOnServer && !OwnersWork::mayRun(command.caption))
        return;
    if (command.precheck && !command.precheck())
        return;
    if (!command.right.isEmpty() && !mdlMain::isHaveRight(command.right))
        return;
    // A command may start another while it runs. The outer name is kept and put back on leaving,
    // even through an exception, so that F1 again finds the page of the command still running.
    const QString outer = HelpKey::runningCommand();
    HelpKey::setRunningCommand(command.name);
    const auto restore = qScopeGuard([&outer] { HelpKey::setRunningCommand(outer); });
    command.run(*this);
}

void frmMain::loadStatusBar()
{
    const Session& s = session();
    const bool server = db::SetName::isServer(s.stockFile());
    // Panels are numbered from 1; the fourth, for the server's place, exists only for a server
    // set.
    m_stb1->setPanelCount(server ? 4 : 3);
    m_stb1->setPanelText(3, s.operatorAndPeriod());
    m_stb1->setPanelText(1, s.gAccountSetName);
    m_stb1->setPanelText(2, QStringLiteral("账套文件：") + s.stockFile());
    if (!server)
        return;
    showServer(db::ServerPlace::instance().of(s.stockFile()));
    // The signal carries the name of the set that moved, so news of other sets is ignored. With
    // `this` as context the connection ends with the window.
    connect(&db::ServerPlace::instance(), &db::ServerPlace::moved, this, [this](const QString& setName, const QString& place) {
        if (setName == session().stockFile())
            showServer(place);
    });
}

void frmMain::showServer(const QString& place)
{
    m_stb1->setPanelText(4, QStringLiteral("服务器：") + place);
}

// Uses the data the log-in brought, else reads it over a connection of its own. On failure the
// window still opens, but without further class entries and with an empty alert.
bool frmMain::getTitleCaption(const std::optional<MainWindowOpening>& opening)
{
    if (opening) {
        open(*opening);
        return true;
    }
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        open(MainWindowOpening::read(*db));
        return true;
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), session().msgTitle, ui::Icon::Critical);
        return false;
    }
}

void frmMain::open(const MainWindowOpening& opening)
{
    QAction* anchor = action(extraClassAnchor());
    for (int i = 0; i < opening.classes.size(); ++i) {
        // Each entry goes directly in front of the same anchor, so order is kept: A and then B
        // give A, B, anchor. The ids are appended in the same loop, so that position i in
        // m_extraClassIds belongs to entry i.
        addCommand(extraClassCommand(opening.classes.at(i), i), anchor);
        m_extraClassIds << opening.classes.at(i).id;
    }
    m_alert = opening.alert;
}

frmNotice* frmMain::notice()
{
    // Made when first wanted: an operator who has switched the alert off never waits for its rows.
    if (!m_notice && !m_alert.isEmpty()) {
        // The window is kept for later calls. Should it be destroyed, the QPointer turns null and
        // the next call makes another.
        m_notice = new frmNotice(this);
        m_notice->setItems(m_alert);
    }
    return m_notice;
}

bool frmMain::showNoticeAtStart()
{
    // The setting is tested before notice() so that no window is built when the alert is off; any
    // value other than "1" counts as off.
    if (mdlMain::GetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QStringLiteral("1")) != QLatin1String("1"))
        return false;
    if (!notice())
        return false;
    ui::prompts().exec(*m_notice);
    return true;
}

std::unique_ptr<component::Component> frmMain::createComponent(const QString& classId, QString* error) const
{
    // A creator that has been set replaces the factory entirely.
    if (m_creator)
        return m_creator(classId, error);
    return component::createObject(classId, session().gAppPath, error);
}

void frmMain::closeWindow()
{
    // Inside an MDI area the parent is the sub-window frame, so the frame is closed and not just
    // the widget in it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
