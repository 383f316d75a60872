/*
 * Holds the one place callers get their prompts from: an installed service if there is one, else a
 * Qt one built on first use. On top of the virtual file dialog it adds the memory of the last
 * export folder and the default file names.
 */
#include "platform/ui/prompts/PromptService.h"

#include "platform/ui/prompts/QtPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ui {

namespace {

PromptService* g_installed = nullptr;

PromptService& realPrompts()
{
    static QtPrompts instance;
    return instance;
}

} // namespace

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString PromptService::saveExport(FileRequest request)
{
    if (request.startDir.isEmpty())
        request.startDir = exportFolder();
    const QString path = saveFile(request);
    // A cancelled dialog leaves the remembered folder as it was.
    if (!path.isEmpty())
        m_lastExportFolder = QFileInfo(path).absolutePath();
    return path;
}

QString PromptService::exportFolder() const
{
    return m_lastExportFolder.isEmpty() ? documentsFolder() : m_lastExportFolder;
}

QString datedFileName(const QString& name, const QString& suffix, const QDate& date)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString base = name.trimmed();
    base.replace(forbidden, QStringLiteral("_"));
    // "A/B" becomes "A_B 2026-12-13.xlsx"; a blank name gives just "2026-12-13.xlsx".
    if (!base.isEmpty())
        base += QLatin1Char(' ');
    return base + date.toString(Qt::ISODate) + QLatin1Char('.') + suffix;
}

PromptService& prompts()
{
    return g_installed ? *g_installed : realPrompts();
}

void installPrompts(PromptService* service)
{
    // The title is carried over only when a service takes over from the real prompts, not when it
    // replaces another installed one.
    if (service && g_installed == nullptr)
        service->setDefaultTitle(realPrompts().defaultTitle());
    g_installed = service;
}

} // namespace ui
