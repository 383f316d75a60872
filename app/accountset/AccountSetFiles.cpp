#include "app/accountset/AccountSetFiles.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace AccountSetFiles {

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// Flushes a file, or a folder's entries, to the disk.
void syncPath(const QString& path, bool folder = false)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        throw db::DbError(QStringLiteral("无法打开文件 %1").arg(path));
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && !folder)
        throw db::DbError(QStringLiteral("无法写入磁盘 %1").arg(path));
}

QString tempBeside(const QString& target)
{
    return target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
}

void removeTemp(const QString& temp)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(temp + suffix);
}

db::ConnectionPtr openSet(const QString& path)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(path, &error);
    if (!c)
        throw db::DbError(QStringLiteral("数据库文件不存在或读取错误! ") + error);
    return c;
}

// Writes a consistent copy of the database `source` reads into a synced temporary file
// beside `target` and returns its name.
QString copyBeside(db::Connection& source, const QString& target)
{
    const QString temp = tempBeside(target);
    try {
        source.execute(QStringLiteral("VACUUM INTO ?"), {temp});
        syncPath(temp);
    } catch (...) {
        removeTemp(temp);
        throw;
    }
    return temp;
}

// Moves a finished temporary file to its name and makes the move itself durable.
void putInPlace(const QString& temp, const QString& target, bool replace)
{
    std::error_code ec;
    if (!replace) {
        // A link never replaces a file that appeared meanwhile; folders that cannot hold
        // links (memory sticks) get the checked rename instead.
        std::filesystem::create_hard_link(fsPath(temp), fsPath(target), ec);
        if (ec && ec != std::errc::file_exists && !QFileInfo::exists(target)) {
            ec.clear();
            replace = true;
        }
    }
    if (replace)
        std::filesystem::rename(fsPath(temp), fsPath(target), ec);
    if (ec) {
        removeTemp(temp);
        throw db::DbError(QString::fromStdString(ec.message()));
    }
    QFile::remove(temp);
    syncPath(QFileInfo(target).absolutePath(), true);
}

// The set to itself: its log merged back and every other program locked out until the
// connection closes. Refused while another program has the set open.
db::ConnectionPtr holdAlone(const QString& path)
{
    db::ConnectionPtr c = openSet(path);
    const QString mode = c->scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("数据库正在使用，请关闭所有使用该账套的程序后重试"));
    c->query(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    c->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    c->execute(QStringLiteral("COMMIT"));
    return c;
}

bool isBusy(const db::DbError& e)
{
    const int primary = e.code() & 0xff;
    return primary == 5 || primary == 6;   // SQLITE_BUSY, SQLITE_LOCKED
}

Result failed(const QString& what, const db::DbError& e)
{
    if (isBusy(e))
        return {false, what + QStringLiteral("数据库正在使用，请关闭所有使用该账套的程序后重试。"), ui::Icon::Warning};
    return {false, what + e.message(), ui::Icon::Warning};
}

} // namespace

QString accountSetProblem(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("文件不存在：%1").arg(path);
    try {
        db::ConnectionPtr c = openSet(path);
        for (const char* table : {"tblSystemInfo", "tblUser", "icstockbill", "tblTimeStock"})
            if (!c->tableExists(QString::fromLatin1(table)))
                return QStringLiteral("该文件不是账套文件：%1").arg(path);
        const QString check = c->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            return QStringLiteral("账套文件已损坏：%1").arg(check);
    } catch (const db::DbError& e) {
        return QStringLiteral("该文件不是账套文件：") + e.message();
    }
    return {};
}

bool sameFile(const QString& a, const QString& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), ec))
        return true;
    // A file not yet made is compared by its would-be full path.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

Result backup(const QString& openFile, const QString& target, Existing existing)
{
    if (sameFile(target, openFile))
        return {false, QStringLiteral("备份文件不能是当前登陆的账套文件，请另选文件名！"), ui::Icon::Warning};
    const bool replace = existing == Existing::Replace;
    if (!replace && QFileInfo::exists(target))
        return {false, QStringLiteral("备份文件已经存在，备份不成功！"), ui::Icon::Information};
    try {
        db::ConnectionPtr source = openSet(openFile);
        const QString temp = copyBeside(*source, target);
        source.reset();
        putInPlace(temp, target, replace);
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("备份未完成，账套未受影响。"), e);
    }
    return {true, QStringLiteral("数据备份成功！"), ui::Icon::Information};
}

Result restore(const QString& source, const QString& target, const QString& openFile)
{
    if (sameFile(target, openFile))
        return {false, QStringLiteral("选定的账套文件是当前登陆的文件,不能恢复!"), ui::Icon::Warning};
    if (sameFile(source, target))
        return {false, QStringLiteral("备份文件与恢复后账套文件是同一个文件，请另选账套文件。"), ui::Icon::Warning};
    const QString problem = accountSetProblem(source);
    if (!problem.isEmpty())
        return {false, problem + QStringLiteral("\n账套文件未作更改。"), ui::Icon::Warning};
    try {
        // Whoever works in the target is locked out until the copy has replaced it.
        db::ConnectionPtr hold = QFileInfo::exists(target) ? holdAlone(target) : nullptr;
        db::ConnectionPtr from = openSet(source);
        const QString temp = copyBeside(*from, target);
        from.reset();
        putInPlace(temp, target, true);
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("恢复未完成，账套文件未作更改。"), e);
    }
    return {true, QStringLiteral("数据恢复成功！"), ui::Icon::Information};
}

Result compact(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return {false, QStringLiteral("账套文件不存在：%1").arg(file), ui::Icon::Warning};
    try {
        db::ConnectionPtr hold = holdAlone(file);
        const QString temp = copyBeside(*hold, file);
        const QString problem = accountSetProblem(temp);
        if (!problem.isEmpty()) {
            removeTemp(temp);
            throw db::DbError(problem);
        }
        putInPlace(temp, file, true);
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("整理压缩未完成，账套未受影响。"), e);
    }
    return {true, QStringLiteral("账套整理压缩成功！"), ui::Icon::Information};
}

} // namespace AccountSetFiles
