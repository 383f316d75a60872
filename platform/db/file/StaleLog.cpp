/*
 * Clears leftover SQLite logs from beside a name before a file is put there. placeUnder() looks
 * for logs first and, finding none, places the file without taking a claim; otherwise it claims
 * the name, deletes the logs, places the file and lets the claim follow, in that order.
 * claimName() turns a failed claim into a DbError.
 */
#include "platform/db/file/StaleLog.h"

#include "platform/db/AccountSetLock.h"
#include "platform/db/DbError.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The log files beside the set `set` (resolved, as SQLite names them).
QStringList logsBeside(const QString& set)
{
    QStringList logs;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString log = set + QLatin1String(suffix);
        // exists() follows links, so a dangling symbolic link shows up only through the second
        // test.
        if (QFileInfo(log).exists() || QFileInfo(log).isSymLink())
            logs << log;
    }
    return logs;
}

// Whether any program holds a claim of either kind on the lock file `lockFile`.
bool claimed(const QString& lockFile)
{
    // A lock file that cannot be opened, or is itself a symbolic link, counts as unclaimed;
    // O_NONBLOCK keeps the open from hanging on a pipe.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The query takes no lock. A write lock conflicts with read and write locks alike, so it
    // reveals either kind of claim; the zeroed start and length cover the whole file, and the
    // kernel sets F_UNLCK when nothing conflicts.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QString listed(const QStringList& logs)
{
    QStringList names;
    for (const QString& log : logs)
        names << shown(log);
    // The separator closes one quotation and opens the next; inUse() supplies the outermost pair.
    return names.join(QStringLiteral("”、“"));
}

QString inUse(const QString& set, const QStringList& logs)
{
    return QStringLiteral("“%1”旁边有日志文件“%2”，另一个程序仍在使用它们（它登录的账套原来用的是这个名字，"
                          "后来被改名或移走了）。账套文件放在这个名字下会读入这些日志而损坏，因此没有进行。\n"
                          "请关闭所有使用该账套的程序后再试，届时这些日志文件会被删除；或者另选一个文件名。")
        .arg(shown(set), listed(logs));
}

void removeLog(const QString& log)
{
    // A log that has already vanished counts as removed.
    if (::unlink(QFile::encodeName(log).constData()) == 0 || errno == ENOENT)
        return;
    throw DbError(QStringLiteral("无法删除旧的日志文件“%1”：%2\n它不属于任何账套，留在那里会损坏放在这个名字下的账套。"
                                 "请删除该文件后再试。")
                      .arg(shown(log), os::systemReason(errno)));
}

} // namespace

std::unique_ptr<AccountSetLock> StaleLog::claimName(const QString& setPath)
{
    QString refusal;
    std::unique_ptr<AccountSetLock> claim = AccountSetLock::take(setPath, AccountSetLock::Kind::Exclusive, &refusal);
    if (claim)
        return claim;
    const QString set = resolvedPath(setPath);
    const QStringList logs = logsBeside(set);
    if (!logs.isEmpty() && !QFileInfo::exists(set) && claimed(AccountSetLock::lockFilePath(set)))
        refusal = inUse(set, logs);
    throw DbError(refusal);
}

void StaleLog::placeUnder(const QString& setPath, const std::function<void()>& place)
{
    const QString set = resolvedPath(setPath);
    const QStringList logs = logsBeside(set);
    if (logs.isEmpty()) {
        place();
        return;
    }
    // Held until the file is in place: no program logs in through the name meanwhile.
    const std::unique_ptr<AccountSetLock> claim = claimName(setPath);
    for (const QString& log : logs)
        removeLog(log);
    place();
    claim->followSet();
}

} // namespace db
