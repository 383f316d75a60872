/*
 * Sets up the application object and its application-wide helpers, passes the command line to
 * mdlMain, and starts the event loop only when mdlMain::Main() returns true.
 */
#include "app/login/Startup.h"
#include "app/mainwindow/HelpKey.h"
#include "billframe/editor/LostSavesNotice.h"
#include "platform/ui/input/SingleLinePaste.h"
#include "platform/ui/widgets/QtTranslation.h"
#include "platform/ui/prompts/LastActiveWindow.h"
#include "platform/ui/prompts/WaitDialogWatcher.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvan"));
    ui::installQtTranslation(app);
    ui::SingleLinePaste::install(app);
    ui::WaitDialogWatcher::watchTheWindowThread();
    ui::LastActiveWindow::follow(app);
    LostSavesNotice::install();
    HelpKey::install(app);
    mdlMain::proposeFromCommandLine(QCoreApplication::arguments());
    // False ends the program here with exit code 0, before the event loop has started.
    if (!mdlMain::Main())
        return 0;
    return QApplication::exec();
}
