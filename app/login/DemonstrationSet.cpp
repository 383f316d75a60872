#include "app/login/DemonstrationSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DemonstrationSet {

QString shipped(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("演示账套.qv"));
}

QString buildFolderMark(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("build-folder"));
}

QString forLogIn(const QString& chosen, const QString& appFolder)
{
    const QString own = shipped(appFolder);
    const bool usedInPlace = QFileInfo::exists(buildFolderMark(appFolder)) && QFileInfo(appFolder).isWritable();
    // Two names of files that do not exist (a server's, say, beside a folder without the set)
    // compare equal: only the shipped set itself is ever taken for it.
    if (!QFileInfo::exists(own) || QFileInfo(chosen) != QFileInfo(own) || usedInPlace)
        return chosen;
    const QString copy =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QFileInfo(own).fileName());
    // Without a copy the shipped set is named, and the log-in tells what stands in its way.
    return copyOnce(own, copy) ? QDir::toNativeSeparators(copy) : chosen;
}

bool copyOnce(const QString& shipped, const QString& copy)
{
    if (QFileInfo::exists(copy))
        return true;
    if (!QDir().mkpath(QFileInfo(copy).absolutePath()))
        return false;
    // Copied under a passing name first, so that a copy cut short is never taken for the set.
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(shipped, partial))
        return false;
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QFile::rename(partial, copy);
}

} // namespace DemonstrationSet
