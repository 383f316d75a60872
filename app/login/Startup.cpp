#include "app/login/Startup.h"

#include "app/accountset/AccountSetTemp.h"
#include "app/login/ServerLogIn.h"
#include "app/login/SingleInstance.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/SetName.h"
#include "platform/db/WatchedWait.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/prompts/PromptService.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <utility>

namespace mdlMain {

namespace {

LoginMode g_loginMode = LoginMode::FirstStart;
QPointer<mdiMain> g_mainFrame;

bool g_offerQueued = false;

// A change of operator runs the log-in again, from whichever window asks for it.
const bool g_changeOfOperatorLogsIn = [] {
    setLogInAgain([](bool offerNewAccountSet) {
        g_loginMode = LoginMode::ChangeOperator;
        Main(offerNewAccountSet);
    });
    return true;
}();

// Offers the log-in again once the operator is back at the main window: not over a message or
// dialog still open, nor inside an event loop of its own (a save under way, say).
void offerLogInWhenIdle()
{
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(250, qApp, offerLogInWhenIdle);
        return;
    }
    g_offerQueued = false;
    sessionStands();
}

// A write was refused because the session's claim on its server set was lost: told from any
// thread, offered once on this one.
void whenClaimLost()
{
    if (!qApp)
        return;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (!std::exchange(g_offerQueued, true))
                offerLogInWhenIdle();
        },
        Qt::QueuedConnection);
}

bool refuseSecondInstance()
{
    static SingleInstance instance;
    if (instance.tryAcquire())
        return false;
    ui::prompts().message(QStringLiteral("系统已经运行!"), session().msgTitle, ui::Icon::Warning);
    return true;
}

// Shows the log-in window; the session's claim on the account set logged in to, or nullptr
// when the window is closed. `next` and `opening` take the new session and what its main
// window opens with.
std::unique_ptr<db::AccountSetLock> logIn(bool offerNewAccountSet, Session& next,
                                          std::optional<MainWindowOpening>& opening)
{
    frmLogin login;
    login.cmdNewStock()->setVisible(offerNewAccountSet);
    if (const QString proposed = takeProposedAccountSet(); !proposed.isEmpty())
        login.txt(0)->setText(proposed);
    ui::prompts().exec(login);
    if (!login.loggedIn())
        return nullptr;
    next = login.newSession();
    opening = login.opening();
    return login.takePresence();
}

} // namespace

bool Main(bool offerNewAccountSet)
{
    if (g_loginMode == LoginMode::FirstStart) {
        Session start;
        start.gAppPath = QDir::cleanPath(QCoreApplication::applicationDirPath());
        publishSession(start);
        if (refuseSecondInstance())
            return false;
        db::AccountSetLock::setOnLost(whenClaimLost);
        // The session's claim ends with the program's window, while what it tells is still there.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            db::AccountSetLock::setOnLost({});
            endSession();
        });
    }
    settings::SettingsStore::saveSetting(QStringLiteral("Kodumo"), QStringLiteral("SystemSetup"),
                                         QStringLiteral("msgTitle"), session().msgTitle);
    Session next;
    std::optional<MainWindowOpening> opening;
    std::unique_ptr<db::AccountSetLock> presence = logIn(offerNewAccountSet, next, opening);
    if (!presence)
        return g_loginMode != LoginMode::FirstStart;
    publishSession(next);
    db::AccountSetLock* const claim = holdClaim(std::move(presence));
    // The claim takes the operator's name beside the making of the main window: on a server
    // that is an exchange of its own, waited for no longer than the log-in's.
    std::future<void> naming = std::async(std::launch::async, [claim, id = next.loginUserId()] {
        const std::atomic_bool nobodyStops{false};
        const db::WatchedWait::Bound bound(nobodyStops, std::chrono::steady_clock::now() + std::chrono::seconds(ServerLogIn::kSeconds));
        claim->nameHolder(id);
    });
    db::SharedConnections::keepOnly(next.stockFile());
    AccountSetTemp::removeLeftovers(QFileInfo(db::resolvedPath(next.stockFile())).absolutePath());
    // The new frame shows before the old one closes, so the program never runs out of windows
    // and quits on the way.
    QPointer<mdiMain> previous = g_mainFrame;
    g_mainFrame = new mdiMain(opening);
    g_mainFrame->showMaximized();
    naming.get();
    if (g_loginMode == LoginMode::ChangeOperator && previous)
        previous->close();
    if (frmMain* main = g_mainFrame->mainWindow())
        main->showNoticeAtStart();
    g_loginMode = LoginMode::Running;
    return true;
}

void proposeFromCommandLine(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    const QString named = arguments.at(1);
    proposeAccountSet(db::SetName::isServer(named) ? named : QFileInfo(named).absoluteFilePath());
}

LoginMode loginMode()
{
    return g_loginMode;
}

mdiMain* mainFrame()
{
    return g_mainFrame;
}

void pumpEvents(int count)
{
    ui::prompts().pumpEvents(count);
}

} // namespace mdlMain
