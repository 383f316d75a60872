/*
 * Builds a fresh account set as a side file next to the target, then moves it onto the target or
 * to a neighbouring name. The choice compares the target's SHA-256 with the stamp left by an
 * earlier run. Replacing the target renews the stamp; keeping it leaves the stamp alone, so later
 * runs still see the set as changed.
 */
#include "schema/TemplateInstall.h"

#include "schema/AccountSetBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace schema {

namespace {

QByteArray checksum(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// A missing, unreadable or blank stamp gives an empty result, which counts as changed and so
// protects the target.
QByteArray readStamp(const QString& stampFile)
{
    QFile f(stampFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Unchanged: the bytes the build wrote, and no pending log of later writes.
bool unchangedSinceBuild(const QString& target, const QString& stampFile)
{
    // SQLite can hold committed changes in the log while the main file's bytes still match the
    // stamp.
    const QFileInfo wal(target + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0)
        return false;
    const QByteArray stamp = readStamp(stampFile);
    return !stamp.isEmpty() && stamp == checksum(target);
}

// For example, books/a.b.qv becomes books/a.b(新模板).qv.
QString besidePath(const QString& target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("(新模板).") + info.suffix());
}

bool replaceWith(const QString& built, const QString& destination, QString* error)
{
    // QFile::rename does not overwrite, and an old log must not stay beside the new file.
    QFile::remove(destination);
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(destination + suffix);
    if (QFile::rename(built, destination))
        return true;
    *error = QStringLiteral("cannot move the template to %1").arg(destination);
    QFile::remove(built);
    return false;
}

} // namespace

InstallOutcome installTemplate(const QString& target, const QString& stampFile)
{
    InstallOutcome out;
    const QString built = target + QStringLiteral(".building");
    QFile::remove(built);
    if (!buildAccountSet(built, &out.error))
        return out;
    // Decided before the move, which changes what both checks look at.
    const bool replace = !QFileInfo::exists(target) || unchangedSinceBuild(target, stampFile);
    out.writtenTo = replace ? target : besidePath(target);
    if (!replaceWith(built, out.writtenTo, &out.error))
        return out;
    if (replace) {
        QSaveFile stamp(stampFile);
        if (!stamp.open(QIODevice::WriteOnly) || stamp.write(checksum(target)) < 0 || !stamp.commit()) {
            out.error = QStringLiteral("cannot write %1").arg(stampFile);
            return out;
        }
    } else {
        out.note = QStringLiteral("%1 holds changes made after the build and was kept; the fresh template is %2")
                       .arg(target, out.writtenTo);
    }
    out.ok = true;
    return out;
}

} // namespace schema
