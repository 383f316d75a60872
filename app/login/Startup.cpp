#include "app/login/Startup.h"

#include "app/accountset/AccountSetTemp.h"
#include "app/login/ServerLogIn.h"
#include "app/login/SingleInstance.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/WatchedWait.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/db/server/ServerPasswords.h"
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
QString g_proposedSet;
// The session's claim on its account set, from log-in until the next log-in or the end.
std::unique_ptr<db::AccountSetLock> g_presence;

bool g_offerQueued = false;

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
    if (!g_proposedSet.isEmpty())
        login.txt(0)->setText(std::exchange(g_proposedSet, QString()));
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
    g_presence = std::move(presence);
    // The claim takes the operator's name beside the making of the main window: on a server
    // that is an exchange of its own, waited for no longer than the log-in's.
    std::future<void> naming = std::async(std::launch::async, [claim = g_presence.get(), id = next.loginUserId()] {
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

bool sessionStands(bool beforeCommand)
{
    if (!g_presence)
        return true;
    QString why;
    switch (beforeCommand ? g_presence->renewBeforeWork(&why) : g_presence->renew(&why)) {
    case db::AccountSetLock::Standing::Held:
        return true;
    case db::AccountSetLock::Standing::Unreachable:
        ui::prompts().message(why, session().msgTitle, ui::Icon::Critical);
        return false;
    case db::AccountSetLock::Standing::Lost:
        if (ui::prompts().message(why + QStringLiteral("\n现在重新登录吗？"), session().msgTitle, ui::Icon::Critical,
                                  ui::Buttons::YesNo) == ui::Answer::Yes)
            changeOperator(false);
        return false;
    }
    return false;
}

void endSession()
{
    g_presence.reset();
}

void changeOperator(bool offerNewAccountSet)
{
    g_loginMode = LoginMode::ChangeOperator;
    Main(offerNewAccountSet);
}

void proposeAccountSet(const QString& path)
{
    g_proposedSet = db::ServerPasswords::keptFrom(path);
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
