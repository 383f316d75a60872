/*
 * Scans the head of each manual page in the constructor and fills two tables, from command names
 * and from window names to page paths. Lookups use only these tables, so a page added later needs
 * a new object. For F1 the two are chained: the window's page, then the running command's, then
 * the index.
 */
#include "app/mainwindow/ManualPages.h"

#include "common/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>

ManualPages::ManualPages(const QString& folder) : m_folder(folder)
{
    const QDir dir(folder);
    // When two pages claim the same name, the one read later replaces the earlier in the table.
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
        read(dir.filePath(name));
}

ManualPages ManualPages::ofProgram()
{
    const QString program = session().gAppPath.isEmpty() ? QCoreApplication::applicationDirPath() : session().gAppPath;
    return ManualPages(QDir(program).filePath(QStringLiteral("manual")));
}

QString ManualPages::indexPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("index.html"));
}

bool ManualPages::exists() const
{
    return QFile::exists(indexPath());
}

void ManualPages::read(const QString& page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    // Without a closing head tag indexOf gives -1, and left(-1) is the whole text, so the whole
    // page is then searched.
    const QString head = text.left(text.indexOf(QLatin1String("</head>")));
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name=\"pelvan-(command|window)\"\\s+content=\"([^\"]+)\""));
    for (auto it = meta.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == QLatin1String("command") ? m_commands : m_windows).insert(m.captured(2), page);
    }
}

QString ManualPages::pageOfCommand(const QString& name) const
{
    // "MenuItem1_12" is looked up as "MenuItem1", while "MenuItem1_a" does not match and is looked
    // up as it stands.
    static const QRegularExpression extraClass(QStringLiteral("^(MenuItem1)_\\d+$"));
    const QRegularExpressionMatch m = extraClass.match(name);
    return m_commands.value(m.hasMatch() ? m.captured(1) : name);
}

QString ManualPages::pageOfWindow(const QWidget& window) const
{
    const QString byTitle = m_windows.value(window.windowTitle());
    // Pages name a class without its namespace.
    const QString className = QString::fromLatin1(window.metaObject()->className()).section(QLatin1String("::"), -1);
    return byTitle.isEmpty() ? m_windows.value(className) : byTitle;
}

QString ManualPages::pageForKey(const QWidget& window, const QString& runningCommand) const
{
    QString page = pageOfWindow(window);
    if (page.isEmpty() && !runningCommand.isEmpty())
        page = pageOfCommand(runningCommand);
    return page.isEmpty() ? indexPath() : page;
}
