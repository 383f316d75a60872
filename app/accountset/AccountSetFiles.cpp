#include "app/accountset/AccountSetFiles.h"

#include "app/accountset/AccountSetAlone.h"
#include "app/accountset/AccountSetTemp.h"
#include "app/accountset/SetCopy.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"
#include "platform/db/file/StaleLog.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/os/SystemReason.h"
#include "schema/AccountSetBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace AccountSetFiles {

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// Flushes a folder's entries to the disk.
void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw db::DbError(QStringLiteral("无法读取文件“%1”的属性：%2").arg(path, os::systemReason(errno)));
    return st;
}

db::ConnectionPtr openSet(const QString& path, db::Connection::OpenMode mode = db::Connection::OpenMode::ExistingFile)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(path, &error, mode);
    if (!c)
        throw db::DbError(QStringLiteral("数据库文件不存在或读取错误! ") + error);
    return c;
}

// Writes a consistent copy of the database `source` reads into `temp` and flushes it.
void copyInto(db::Connection& source, const AccountSetTemp& temp)
{
    source.execute(QStringLiteral("VACUUM INTO ?"), {temp.path()});
    temp.sync();
}

// Moves a finished work file to its name and makes the move itself durable.
void putInPlace(AccountSetTemp& temp, const QString& target, bool replace)
{
    std::error_code ec;
    db::StaleLog::placeUnder(target, [&] {
        if (!replace) {
            // A link never replaces a file that appeared meanwhile; folders that cannot hold
            // links (memory sticks) get the checked rename instead.
            std::filesystem::create_hard_link(fsPath(temp.path()), fsPath(target), ec);
            if (ec && ec != std::errc::file_exists && !QFileInfo::exists(target)) {
                ec.clear();
                replace = true;
            } else if (!ec) {
                QFile::remove(temp.path());
            }
        }
        if (replace)
            std::filesystem::rename(fsPath(temp.path()), fsPath(target), ec);
    });
    if (ec)
        throw db::DbError(QStringLiteral("无法把写好的文件放到“%1”：%2").arg(target, os::systemReason(ec)));
    temp.placed();
    syncFolder(QFileInfo(target).absolutePath());
}

// Copies the file and the journals its writer left, byte for byte, as `copy`.
void copyWithJournals(const QString& source, const QString& copy)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        QFile from(source + suffix);
        if (!from.exists())
            continue;
        QFile to(copy + suffix);
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::DbError(QStringLiteral("无法复制文件“%1”：%2").arg(from.fileName(), os::systemReason(from.isOpen() ? to : from)));
        while (!from.atEnd()) {
            const QByteArray chunk = from.read(qint64(1) << 20);
            if (chunk.isEmpty() || to.write(chunk) != chunk.size())
                throw db::DbError(QStringLiteral("无法复制文件“%1”：%2").arg(from.fileName(), os::systemReason(chunk.isEmpty() ? from : to)));
        }
    }
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Result failed(const QString& what, const db::DbError& e)
{
    if (e.isBusy())
        return {false, what + QStringLiteral("数据库正在使用，请关闭所有使用该账套的程序后重试。"), ui::Icon::Warning};
    return {false, what + e.message(), ui::Icon::Warning};
}

// A backup of a server set: a new file set in `temp`, made from one snapshot of the server set.
void copyFromServer(const QString& uri, const AccountSetTemp& temp)
{
    const db::ConnectionPtr server = openSet(uri);
    {
        const db::ConnectionPtr file = openSet(temp.path(), db::Connection::OpenMode::CreateIfMissing);
        db::Transaction tx(*file);
        SetCopy(*server, *file).run();
        tx.commit();
        file->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    temp.sync();
}

// The server set `uri` emptied and made anew from `source`, its clerks let in, all in one
// transaction, under the claim `alone`.
void copyOntoServer(db::Connection& source, const QString& uri, const db::AccountSetLock& alone)
{
    const db::ConnectionPtr server = openSet(uri, db::Connection::OpenMode::CreateIfMissing);
    db::Transaction tx(*server);
    schema::emptyServerSet(*server);
    SetCopy(source, *server).run();
    alone.markRewritten(*server);
    // The clerks' rights go in with the tables: they work in the set as soon as it is there.
    db::ServerRoles::letClerksIn(*server);
    tx.commit();
    // What the program's kept connections learned of the set's tables is out of date.
    db::SharedConnections::closeAll();
}

// Refuses `command` on the server set `uri` unless its role owns the set's database: the
// command remakes or reorganises the set's tables, which only their owner may.
void needOwner(const QString& uri, const QString& command)
{
    if (const QString refused = db::ServerRoles::ownerRefusal(*openSet(uri), command); !refused.isEmpty())
        throw db::DbError(refused);
}

// What a backup file made from a server set may be read and written by: its owner alone.
struct stat ownFileModel()
{
    struct stat model {};
    model.st_uid = ::geteuid();
    model.st_gid = ::getegid();
    model.st_mode = S_IRUSR | S_IWUSR;
    return model;
}

Result backupOfServer(const QString& uri, const QString& copy, bool replace)
{
    const QString what = QStringLiteral("备份未完成，账套未受影响。");
    try {
        const std::unique_ptr<db::AccountSetLock> claim = db::AccountSetLock::takeOrThrow(uri, db::AccountSetLock::Kind::Shared);
        AccountSetTemp::removeLeftovers(QFileInfo(copy).absolutePath());
        const struct stat model = ownFileModel();
        AccountSetTemp temp(copy, model, model.st_mode);
        copyFromServer(uri, temp);
        putInPlace(temp, copy, replace);
    } catch (const db::DbError& e) {
        return failed(what, e);
    }
    return {true, QStringLiteral("数据备份成功！"), ui::Icon::Information};
}

Result restoreOntoServer(const QString& source, const QString& uri, bool interrupted)
{
    try {
        needOwner(uri, QStringLiteral("账套恢复"));
        const std::unique_ptr<db::AccountSetLock> alone = db::AccountSetLock::takeOrThrow(uri, db::AccountSetLock::Kind::Exclusive);
        if (!interrupted) {
            copyOntoServer(*openSet(source, db::Connection::OpenMode::ReadOnly), uri, *alone);
        } else {
            // The source's journal is played back in a copy, so the source itself is never changed.
            const QTemporaryDir work;
            const QString copy = QDir(work.path()).filePath(QStringLiteral("source.qv"));
            copyWithJournals(source, copy);
            if (const QString repaired = accountSetProblem(copy); !repaired.isEmpty())
                return {false, QString(repaired).replace(copy, source) + QStringLiteral("\n服务器上的账套未作更改。"),
                        ui::Icon::Warning};
            copyOntoServer(*openSet(copy), uri, *alone);
        }
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("恢复未完成，服务器上的账套未作更改。"), e);
    }
    return {true, QStringLiteral("数据恢复成功！"), ui::Icon::Information};
}

Result compactOnServer(const QString& uri)
{
    try {
        // Another role's tables the server would pass over without a word.
        needOwner(uri, QStringLiteral("账套整理压缩"));
        const std::unique_ptr<db::AccountSetLock> alone = db::AccountSetLock::takeOrThrow(uri, db::AccountSetLock::Kind::Exclusive);
        const db::ConnectionPtr set = openSet(uri);
        const db::LongWork upkeep(*set);
        alone->markRewritten(*set);
        set->executeScript(QStringLiteral("VACUUM (ANALYZE)"));
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("整理压缩未完成，账套未受影响。"), e);
    }
    return {true, serverCompactDone(), ui::Icon::Information};
}

} // namespace

QString serverCompactDone()
{
    return QStringLiteral("账套整理压缩成功！\n服务器已整理账套的全部数据表（VACUUM ANALYZE）：收回了删除和修改留下的空间，"
                          "更新了查询所用的统计。");
}

QString accountSetProblem(const QString& path, db::Connection::OpenMode mode)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("文件不存在：%1").arg(path);
    QString error;
    const db::ConnectionPtr c = db::Connection::open(path, &error, mode);
    if (!c)
        return error;
    try {
        for (const char* table : {"tblSystemInfo", "tblUser", "icstockbill", "tblTimeStock"})
            if (!c->tableExists(QString::fromLatin1(table)))
                return QStringLiteral("该文件不是账套文件：%1").arg(path);
        const QString check = c->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            return QStringLiteral("账套文件“%1”已损坏：%2").arg(path, check);
    } catch (const db::DbError& e) {
        return QStringLiteral("无法读取账套文件：%1\n").arg(path) + e.message();
    }
    return {};
}

QString withExtension(const QString& chosen, const QString& extension)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

QString placeProblem(const QString& file)
{
    if (const QString what = db::FileIdentity::of(file).notRegular(); !what.isEmpty())
        return QStringLiteral("不能保存为“%1”：%2。请另取一个文件名。").arg(shown(file), what);
    const QString folder = QFileInfo(file).absolutePath();
    struct stat st {};
    const int failure = ::stat(QFile::encodeName(folder).constData(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (failure == 0)
        return {};
    if (failure == ENOENT)
        return QStringLiteral("文件夹“%1”不存在。请另选保存的位置。").arg(shown(folder));
    return QStringLiteral("无法在文件夹“%1”中保存文件：%2").arg(shown(folder), os::systemReason(failure));
}

QString typedTarget(const QString& typed, const QString& extension)
{
    const QString named = withExtension(typed, extension);
    if (named.isEmpty() || QDir::isAbsolutePath(named))
        return named;
    return QDir(ui::prompts().exportFolder()).absoluteFilePath(named);
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), ec))
        return true;
    // A file not yet made is compared by the path it would be made under.
    return db::resolvedPath(a) == db::resolvedPath(b);
}

Result backup(const QString& openFile, const QString& target, Existing existing)
{
    if (sameFile(target, openFile))
        return {false, QStringLiteral("备份文件不能是当前登陆的账套文件，请另选文件名！"), ui::Icon::Warning};
    const QString what = QStringLiteral("备份未完成，账套未受影响。");
    const QString copy = db::resolvedPath(target);
    if (const QString problem = placeProblem(copy); !problem.isEmpty())
        return {false, what + problem, ui::Icon::Warning};
    const bool replace = existing == Existing::Replace;
    if (!replace && QFileInfo::exists(target))
        return {false, QStringLiteral("备份文件已经存在，备份不成功！"), ui::Icon::Information};
    if (db::SetName::isServer(openFile))
        return backupOfServer(openFile, copy, replace);
    try {
        // The set is read as a session reads it: under one name, and not while it is replaced.
        const std::unique_ptr<db::AccountSetLock> claim = db::AccountSetLock::takeOrThrow(openFile, db::AccountSetLock::Kind::Shared);
        AccountSetTemp::removeLeftovers(QFileInfo(copy).absolutePath());
        // The copy keeps the set's owner and group where it may, but is its owner's alone to
        // read, whoever may read the set.
        const struct stat set = statOf(openFile);
        AccountSetTemp temp(copy, set, S_IRUSR | S_IWUSR);
        copyInto(*openSet(openFile), temp);
        putInPlace(temp, copy, replace);
    } catch (const db::DbError& e) {
        return failed(what, e);
    }
    return {true, QStringLiteral("数据备份成功！"), ui::Icon::Information};
}

std::optional<Result> refusedRestore(const QString& source, const QString& target, const QString& openFile)
{
    if (sameFile(target, openFile))
        return Result{false, QStringLiteral("选定的账套文件是当前登陆的文件,不能恢复!"), ui::Icon::Warning};
    if (sameFile(source, target))
        return Result{false, QStringLiteral("备份文件与恢复后账套文件是同一个文件，请另选账套文件。"), ui::Icon::Warning};
    return std::nullopt;
}

Result restore(const QString& source, const QString& target, const QString& openFile)
{
    if (const std::optional<Result> refused = refusedRestore(source, target, openFile))
        return *refused;
    // What stays unchanged is the target: on a server, the set in its database.
    const QString unchanged = db::SetName::isServer(target) ? QStringLiteral("\n服务器上的账套未作更改。")
                                                            : QStringLiteral("\n账套文件未作更改。");
    const auto refusedSource = [&unchanged](const QString& problem) {
        return Result{false, problem + unchanged, ui::Icon::Warning};
    };
    // A source whose writer was interrupted reads only once its journal is played back; that
    // happens to a copy, so the source itself is never changed.
    const QString problem = accountSetProblem(source, db::Connection::OpenMode::ReadOnly);
    const bool interrupted =
        !problem.isEmpty() && db::FileIdentity::of(source).isRegularFile() && db::Connection::journalBeside(source);
    if (!problem.isEmpty() && !interrupted)
        return refusedSource(problem);
    if (db::SetName::isServer(target))
        return restoreOntoServer(source, target, interrupted);
    const QString what = QStringLiteral("恢复未完成，账套文件未作更改。");
    // A target reached through links is replaced where it lives; the links stay links.
    const QString set = db::resolvedPath(target);
    if (const QString place = placeProblem(set); !place.isEmpty())
        return {false, what + place, ui::Icon::Warning};
    try {
        const AccountSetAlone alone(set);
        AccountSetTemp::removeLeftovers(QFileInfo(set).absolutePath());
        // The restored set keeps the protection of the set it replaces; a new one that of the
        // backup, which its owner can always write and no other user outside its group read:
        // the books hold the users' password verifiers and what the goods cost.
        const bool replacing = alone.connection() != nullptr;
        const struct stat model = statOf(replacing ? set : source);
        AccountSetTemp temp(set, model, replacing ? model.st_mode : (model.st_mode & ~S_IRWXO) | S_IRUSR | S_IWUSR);
        if (interrupted) {
            copyWithJournals(source, temp.path());
            // What the copy lacks, the source does: told under the name the operator chose.
            const QString repaired = accountSetProblem(temp.path());
            if (!repaired.isEmpty())
                return refusedSource(QString(repaired).replace(temp.path(), source));
            temp.sync();
        } else {
            copyInto(*openSet(source, db::Connection::OpenMode::ReadOnly), temp);
        }
        putInPlace(temp, set, true);
        alone.fileMade();
    } catch (const db::DbError& e) {
        return failed(what, e);
    }
    return {true, QStringLiteral("数据恢复成功！"), ui::Icon::Information};
}

Result compact(const QString& file)
{
    if (db::SetName::isServer(file))
        return compactOnServer(file);
    const QString missing = QStringLiteral("账套文件不存在：%1").arg(file);
    if (!QFileInfo::exists(file))
        return {false, missing, ui::Icon::Warning};
    // A set reached through links is rewritten where it lives; the links stay links.
    const QString set = db::resolvedPath(file);
    try {
        const AccountSetAlone alone(set);
        if (!alone.connection())
            throw db::DbError(missing);
        AccountSetTemp::removeLeftovers(QFileInfo(set).absolutePath());
        const struct stat protection = statOf(set);
        AccountSetTemp temp(set, protection, protection.st_mode);
        copyInto(*alone.connection(), temp);
        const QString problem = accountSetProblem(temp.path(), db::Connection::OpenMode::ReadOnly);
        if (!problem.isEmpty())
            throw db::DbError(problem);
        putInPlace(temp, set, true);
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("整理压缩未完成，账套未受影响。"), e);
    }
    return {true, QStringLiteral("账套整理压缩成功！"), ui::Icon::Information};
}

} // namespace AccountSetFiles
