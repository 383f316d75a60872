// Takes the manual's pictures from the real windows: logs in to a copy of the demonstration set
// as its administrator, opens each window as its menu command does, and saves what it shows.
// scripts/manual-shots runs it under Xvfb. Usage: pelvan_manual_shots <pictures folder>
#include "app/login/LoginCheck.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/HelpKey.h"
#include "app/mainwindow/ManualPages.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "common/Session.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

QString g_folder;
int g_faults = 0;

void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    ++g_faults;
}

void save(QWidget& window, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        fail(QStringLiteral("could not save %1").arg(path));
    else
        std::printf("%s: %s\n", qPrintable(path), qPrintable(window.windowTitle()));
}

// Runs a menu command and pictures the window it opens once that window has settled.
void shootCommand(frmMain& main, const QString& command, const QString& name)
{
    bool taken = false;
    QTimer::singleShot(1500, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        save(*window, name);
        taken = true;
        window->close();
    });
    main.run(command);
    if (!taken)
        fail(QStringLiteral("%1 opened no window").arg(command));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvan"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelvan_manual_shots <pictures folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    HelpKey::install(app);
    // Whatever the program remembers goes to a folder of its own, never the user's.
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QDir(work.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    const QString program = QCoreApplication::applicationDirPath();
    const QString set = QDir(work.path()).filePath(QStringLiteral("演示账套.qv"));
    if (!QFile::copy(QDir(program).filePath(QStringLiteral("演示账套.qv")), set)) {
        std::fprintf(stderr, "no demonstration set in %s\n", qPrintable(program));
        return 1;
    }

    Session base;
    base.gAppPath = program;
    publishSession(base);
    {
        frmLogin login;
        login.show();
        save(login, QStringLiteral("login"));
    }
    const LoginCheck::Outcome in = LoginCheck::run(set, QStringLiteral("管理员"), QString(), base, QDate::currentDate());
    if (!in.ok) {
        std::fprintf(stderr, "log-in refused: %s\n", qPrintable(in.message));
        return 1;
    }
    publishSession(in.session);
    mdiMain frame(in.opening);
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.resize(1280, 800);
    frame.show();
    save(frame, QStringLiteral("main-window"));

    frmMain& main = *frame.mainWindow();
    const struct { const char* command; const char* name; } shots[] = {
        {"MenuStockInfo", "stock-info"},       {"MenuInitItem", "init-data"},
        {"MenuUserPrivillenge", "users"},      {"MenuStockIn", "bill-in"},
        {"MenuJQPJCalCB", "weighted-average"},
    };
    for (const auto& s : shots)
        shootCommand(main, QString::fromLatin1(s.command), QString::fromLatin1(s.name));

    HelpKey::openManual(&frame, ManualPages::ofProgram().indexPath());
    if (auto* help = frame.findChild<QWidget*>(QStringLiteral("frmHelp")))
        save(*help, QStringLiteral("help"));
    else
        fail(QStringLiteral("the manual did not open"));
    return g_faults == 0 ? 0 : 1;
}
