#include "MainWindowFixture.h"

#include "app/mainwindow/HelpKey.h"
#include "app/mainwindow/ManualPages.h"
#include "app/mainwindow/frmHelp.h"
#include "tests/support/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <functional>

namespace {

// The manual as the build copies it beside the test programs, which is what the program ships.
QString builtManual()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual"));
}

QString sourceManual()
{
    return QDir::cleanPath(QStringLiteral(PELVAN_APP_SOURCE_DIR "/../manual"));
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList pagesOf(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

class UserManualTest : public MainWindowFixture {
protected:
    // Puts the built manual where the program looks for it: the session's program folder.
    void shipManual()
    {
        ASSERT_TRUE(QFile::link(builtManual(), QDir(folder()).filePath(QStringLiteral("manual"))));
    }

    // The administrator of a set that keeps all its kinds sees every menu entry there is.
    void logInWithAllKinds()
    {
        logIn(1, QStringLiteral("管理员"), 1, QString());
        Session s = session();
        s.gDefaultStockId = 1;
        publishSession(s);
    }

    // Every command the menus show: the main window's and the frame's own 系统 menu.
    QList<QAction*> shownCommands()
    {
        QList<QMenu*> menus = mainWindow().menus();
        menus << frame().findChild<QMenu*>(QStringLiteral("mdiMenuSystem"));
        QList<QAction*> actions;
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    menus << a->menu();
                else if (!a->isSeparator() && a->isVisible())
                    actions << a;
            }
        }
        return actions;
    }

    // The help window F1 opened over `window`, its page's file name.
    static QString helpPageOver(QWidget& window)
    {
        auto* help = window.findChild<frmHelp*>();
        return help ? QFileInfo(help->source().toLocalFile()).fileName() : QStringLiteral("(no help window)");
    }

    // Runs every command of the menus with the real module libraries and hands its first window
    // to `seen`, with the page the manual has for it; the window is then closed at once. Exit
    // and change of operator end the session the other commands run in, and are left out.
    int openEveryFirstWindow(const ManualPages& pages, const std::function<void(QAction&, QDialog&, const QString&)>& seen)
    {
        for (const char* library : {"PelvanIn", "PelvanOut", "PelvanPD", "PelvanKinds", "PelvanReport", "PelvanTimeStock",
                                    "PelvanSelfReport", "PelvanSetup", "PelvanOwed"})
            useBuiltModule(QString::fromLatin1(library));
        logInWithAllKinds();
        const QSet<QString> leaving{QStringLiteral("MenuFileExit"), QStringLiteral("mdiMenuExit"),
                                    QStringLiteral("mdiMenuLogout")};
        int opened = 0;
        for (QAction* a : shownCommands()) {
            if (leaving.contains(a->objectName()))
                continue;
            prompts.clear();
            prompts.onDialog(QString(), [&](QDialog& d) {
                ++opened;
                seen(*a, d, pages.pageOfWindow(d));
                return int(QDialog::Rejected);
            });
            mainWindow().run(a->objectName());
        }
        prompts.clear();
        return opened;
    }

    // F1 as a clerk presses it, on the widget that has the keyboard in `window`.
    static void pressF1In(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != &window)
            target = &window;
        QTest::keyClick(target, Qt::Key_F1);
    }
};

TEST_F(UserManualTest, EveryMenuCommandHasAPageThatNamesIt)
{
    logInWithAllKinds();
    const ManualPages pages(builtManual());
    const QList<QAction*> actions = shownCommands();
    EXPECT_GE(actions.size(), 60);
    for (QAction* a : actions) {
        const QString page = pages.pageOfCommand(a->objectName());
        ASSERT_FALSE(page.isEmpty()) << a->objectName().toStdString() << " " << a->text().toStdString();
        // The page calls the command by the words of the menu, its access letter aside.
        static const QRegularExpression letter(QStringLiteral("\\(&.\\)$"));
        const QString words = QString(a->text()).remove(letter);
        EXPECT_TRUE(readText(page).contains(words)) << a->text().toStdString() << " in " << page.toStdString();
    }
}

// Each command's first window, as the real module libraries open it, has its page; the window
// is closed at once, so the windows inside it are left to the pages' own naming.
TEST_F(UserManualTest, EveryWindowTheMenusOpenHasAPage)
{
    const ManualPages pages(builtManual());
    const int opened = openEveryFirstWindow(pages, [](QAction& a, QDialog& d, const QString& page) {
        EXPECT_FALSE(page.isEmpty()) << a.objectName().toStdString() << " opens " << d.metaObject()->className() << " “"
                                     << d.windowTitle().toStdString() << "”";
    });
    EXPECT_GE(opened, 45);
}

// Every Ctrl, Alt and F key a page's 按键 table names is a key of the windows that page tells
// of (the main window's page, of the main window), and no window gives one Alt key to two of
// its controls.
TEST_F(UserManualTest, TheKeysEachPageNamesAreKeysOfItsWindows)
{
    const ManualPages pages(builtManual());
    QHash<QString, QSet<QString>> keysOfPage;
    openEveryFirstWindow(pages, [&](QAction& a, QDialog& d, const QString& page) {
        keysOfPage[page] += testing_support::keysOf(d);
        EXPECT_EQ(testing_support::repeatedAltKeys(d), QStringList()) << a.objectName().toStdString();
    });
    keysOfPage[pages.pageOfWindow(frame())] += testing_support::keysOf(frame());
    EXPECT_GE(keysOfPage.size(), 30);
    int checked = 0;
    for (auto it = keysOfPage.cbegin(); it != keysOfPage.cend(); ++it) {
        for (const QString& key : testing_support::keysNamedIn(it.key())) {
            ++checked;
            EXPECT_TRUE(it.value().contains(key)) << QFileInfo(it.key()).fileName().toStdString() << " names " << key.toStdString()
                                                  << "; its windows have " << QStringList(it.value().values()).join(QLatin1Char(' ')).toStdString();
        }
    }
    EXPECT_GE(checked, 20);
}

TEST_F(UserManualTest, F1OpensThePageOfTheWindowInFront)
{
    shipManual();
    HelpKey::install(*QCoreApplication::instance());
    pressF1In(frame());
    EXPECT_EQ(helpPageOver(frame()), QStringLiteral("main-window.html"));

    struct Case { const char* command; const char* page; };
    const Case cases[] = {
        {"MenuStockInfo", "stock-info.html"},
        {"MenuUserPrivillenge", "users.html"},
    };
    for (const Case& c : cases) {
        QString shown;
        QString running;
        prompts.onDialog(QString(), [&](QDialog& d) {
            running = HelpKey::runningCommand();
            pressF1In(d);
            shown = helpPageOver(d);
            return int(QDialog::Rejected);
        });
        mainWindow().run(QString::fromLatin1(c.command));
        EXPECT_EQ(shown, QString::fromLatin1(c.page)) << c.command;
        EXPECT_EQ(running, QString::fromLatin1(c.command)) << "the command is known while it runs";
    }
    EXPECT_EQ(HelpKey::runningCommand(), QString()) << "and forgotten when it ends";
}

// A question a command asks (账套整理压缩's, 调整即时库存's) has no page of its own: F1 in it
// opens the command's page, not the contents; with no command running, the contents.
TEST_F(UserManualTest, F1InACommandsQuestionOpensTheCommandsPage)
{
    shipManual();
    HelpKey::install(*QCoreApplication::instance());
    struct Case { const char* command; const char* page; };
    const Case cases[] = {
        {"MenuDBZip", "compact.html"},
        {"MenuAdjustTimeStock", "adjust-stock.html"},
        {"", "index.html"},
    };
    for (const Case& c : cases) {
        HelpKey::setRunningCommand(QString::fromLatin1(c.command));
        QMessageBox question(QMessageBox::Question, session().msgTitle, QStringLiteral("确定要继续吗？"),
                             QMessageBox::Yes | QMessageBox::No, &frame());
        pressF1In(question);
        EXPECT_EQ(helpPageOver(question), QString::fromLatin1(c.page)) << c.command;
    }
    HelpKey::setRunningCommand(QString());
}

TEST_F(UserManualTest, HelpCommandOpensTheStartPageAndSaysWhereAMissingManualWasLookedFor)
{
    mainWindow().run(QStringLiteral("MenuUserHelp"));
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("找不到帮助文件：%1\n请重新安装本程序，用户使用手册随程序装在程序文件夹的 manual 文件夹里。")
                              .arg(QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("manual/index.html"))))});
    EXPECT_EQ(frame().findChild<frmHelp*>(), nullptr);

    prompts.clear();
    shipManual();
    mainWindow().run(QStringLiteral("MenuUserHelp"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(helpPageOver(frame()), QStringLiteral("index.html"));
}

// Links between pages, their anchors and the pictures: in the sources, in the copy the build
// ships, and as the program's own help window loads them.
TEST(UserManualFiles, EveryLinkAndPictureResolves)
{
    const QString source = sourceManual();
    const QStringList pages = pagesOf(source);
    ASSERT_GE(pages.size(), 40);
    EXPECT_EQ(pagesOf(builtManual()), pages);
    static const QRegularExpression link(QStringLiteral("(href|src)=\"([^\"]+)\""));
    const QString index = readText(QDir(source).filePath(QStringLiteral("index.html")));
    for (const QString& name : pages) {
        const QString text = readText(QDir(source).filePath(name));
        EXPECT_TRUE(text.contains(QLatin1String("href=\"style.css\""))) << name.toStdString();
        if (name != QLatin1String("index.html"))
            EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(name))) << name.toStdString() << " not in 目录";
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString target = m.captured(2);
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path = QDir(source).filePath(file.isEmpty() ? name : file);
            ASSERT_TRUE(QFile::exists(path)) << name.toStdString() << " → " << target.toStdString();
            if (!anchor.isEmpty())
                EXPECT_TRUE(readText(path).contains(QStringLiteral("id=\"%1\"").arg(anchor))) << target.toStdString();
            if (m.captured(1) == QLatin1String("src"))
                EXPECT_FALSE(QImage(path).isNull()) << target.toStdString();
        }
        EXPECT_TRUE(QFile::exists(QDir(builtManual()).filePath(name))) << name.toStdString();
    }
    for (const QString& picture : QDir(source + QStringLiteral("/images")).entryList({QStringLiteral("*.png")}, QDir::Files))
        EXPECT_TRUE(QFile::exists(QDir(builtManual()).filePath(QStringLiteral("images/") + picture)));

    // The help window finds every picture a page shows.
    QTextBrowser browser;
    for (const QString& name : pagesOf(builtManual())) {
        browser.setSource(QUrl::fromLocalFile(QDir(builtManual()).filePath(name)));
        for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next()) {
            for (auto f = b.begin(); !f.atEnd(); ++f) {
                if (!f.fragment().charFormat().isImageFormat())
                    continue;
                const QTextImageFormat image = f.fragment().charFormat().toImageFormat();
                const QVariant loaded = browser.loadResource(QTextDocument::ImageResource, QUrl(image.name()));
                EXPECT_FALSE(loaded.isNull()) << name.toStdString() << " " << image.name().toStdString();
            }
        }
    }
}

} // namespace
