#include "platform/db/AccountSetLock.h"

#include "platform/db/FileProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

// One open lock file of this process. Locks on an open file description (not on the process)
// make two descriptions conflict even within one process, and a failed request leaves the
// lock already held as it was, so a refused upgrade keeps the session's shared lock.
struct AccountSetLock::LockFile {
    int fd = -1;
    pid_t owner = 0;
    int shared = 0;
    int exclusive = 0;

    ~LockFile() { ::close(fd); }

    bool apply() const
    {
        struct flock lock {};
        lock.l_type = exclusive > 0 ? F_WRLCK : shared > 0 ? F_RDLCK : F_UNLCK;
        lock.l_whence = SEEK_SET;
        return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
};

namespace {

using FileId = QPair<quint64, quint64>;   // device, inode

QHash<FileId, std::weak_ptr<void>>& openFiles()
{
    static QHash<FileId, std::weak_ptr<void>> files;
    return files;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Opens the lock file, creating it with the protection of the set, so that whoever may work
// in the set may also lock it. Only a shared claim can make do with reading.
int openLockFile(const QString& path, const QString& setPath, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat set {};
    const bool setExists = ::stat(QFile::encodeName(setPath).constData(), &set) == 0;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (setExists)
            protectLike(fd, set, set.st_mode & 0666);
        return fd;
    }
    if (errno == EEXIST) {
        fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    if (error)
        *error = QStringLiteral("无法打开账套的锁文件“%1”：%2\n请检查账套所在文件夹及该文件的权限后再试。")
                     .arg(QDir::toNativeSeparators(path), systemError(errno));
    return -1;
}

} // namespace

AccountSetLock::AccountSetLock(std::shared_ptr<LockFile> file, Kind kind) : m_file(std::move(file)), m_kind(kind) {}

QString AccountSetLock::lockFilePath(const QString& setPath)
{
    const QFileInfo set(setPath);
    QString resolved = set.canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString folder = QFileInfo(set.absolutePath()).canonicalFilePath();
        resolved = folder.isEmpty() ? set.absoluteFilePath() : QDir(folder).filePath(set.fileName());
    }
    return resolved + QStringLiteral("-lock");
}

std::unique_ptr<AccountSetLock> AccountSetLock::take(const QString& setPath, Kind kind, QString* error)
{
    const int fd = openLockFile(lockFilePath(setPath), setPath, error);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    ::fstat(fd, &st);
    const FileId id(quint64(st.st_dev), quint64(st.st_ino));
    std::shared_ptr<LockFile> file = std::static_pointer_cast<LockFile>(openFiles().value(id).lock());
    // A forked child inherits its parent's table but is a program of its own.
    if (file && file->owner == ::getpid()) {
        ::close(fd);
    } else {
        file = std::make_shared<LockFile>();
        file->fd = fd;
        file->owner = ::getpid();
        openFiles().insert(id, file);
    }
    int& count = kind == Kind::Exclusive ? file->exclusive : file->shared;
    ++count;
    if (!file->apply()) {
        --count;
        if (error)
            *error = kind == Kind::Exclusive
                         ? QStringLiteral("另一个程序正在使用此账套（已登录此账套）。此项操作需要独占账套："
                                          "请让其他使用此账套的程序退出此账套后再试。")
                         : QStringLiteral("另一个程序正在整理压缩或恢复此账套，现在不能使用它。请等它完成后再试。");
        return nullptr;
    }
    return std::unique_ptr<AccountSetLock>(new AccountSetLock(std::move(file), kind));
}

AccountSetLock::~AccountSetLock()
{
    --(m_kind == Kind::Exclusive ? m_file->exclusive : m_file->shared);
    // Going back to shared, or letting go, always succeeds.
    m_file->apply();
}

} // namespace db
