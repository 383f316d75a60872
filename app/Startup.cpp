/*
 * Runs the login and opens the main window, with g_loginMode telling a first start from a change
 * of operator. The new session is published before the old window closes and its successor is
 * built.
 */
#include "app/Startup.h"

#include "app/SingleInstance.h"
#include "app/frmLogin.h"
#include "app/mdiMain.h"
#include "common/Session.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/PromptService.h"

#include <QCoreApplication>
#include <QDir>

namespace mdlMain {

namespace {

LoginMode g_loginMode = LoginMode::FirstStart;
QPointer<mdiMain> g_mainFrame;

bool refuseSecondInstance()
{
    // Static, so the instance object lives until the program exits.
    static SingleInstance instance;
    if (instance.tryAcquire())
        return false;
    ui::prompts().message(QStringLiteral("系统已经运行!"), session().msgTitle, ui::Icon::Warning);
    return true;
}

} // namespace

bool Main()
{
    if (g_loginMode == LoginMode::FirstStart) {
        Session start;
        start.gAppPath = QDir::cleanPath(QCoreApplication::applicationDirPath());
        // Published before the instance check, whose message takes its title from session().
        publishSession(start);
        if (refuseSecondInstance())
            return false;
    }
    settings::SettingsStore::saveSetting(QStringLiteral("Kodumo"), QStringLiteral("SystemSetup"),
                                         QStringLiteral("msgTitle"), session().msgTitle);
    frmLogin login;
    ui::prompts().exec(login);
    // Without a login, a first start returns false; a change of operator returns true and keeps
    // the old session and window.
    if (!login.loggedIn())
        return g_loginMode != LoginMode::FirstStart;

    publishSession(login.newSession());
    if (g_loginMode == LoginMode::ChangeOperator && g_mainFrame)
        g_mainFrame->close();
    g_mainFrame = new mdiMain;
    g_mainFrame->show();
    g_loginMode = LoginMode::Running;
    return true;
}

void changeOperator()
{
    g_loginMode = LoginMode::ChangeOperator;
    Main();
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
