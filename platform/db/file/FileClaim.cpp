#include "platform/db/file/FileClaim.h"

#include "platform/db/ClaimHolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileIdentity.h"
#include "platform/db/file/FileProtection.h"
#include "platform/db/file/ResolvedPath.h"
#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

using FileId = QPair<quint64, quint64>;   // device, inode

// Never a link, never inherited, and never a wait: a named pipe where the lock file belongs
// would otherwise hold the program until something writes to it.
constexpr int kLockFileFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

QHash<FileId, std::weak_ptr<void>>& openFiles()
{
    static QHash<FileId, std::weak_ptr<void>> files;
    return files;
}

// Guards the table and the counts of its files: a connection of a background query asks
// whether the set is held alone while this thread may take or end a claim.
std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

FileId idOf(int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    return FileId(quint64(st.st_dev), quint64(st.st_ino));
}

bool lockAs(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

QString lockFileOf(const QString& resolvedSet)
{
    return resolvedSet + QStringLiteral("-lock");
}

// A costing run's claim on a file set, apart from the session's: its text names the run's
// operator and computer.
QString costingFileOf(const QString& resolvedSet)
{
    return resolvedSet + QStringLiteral("-costing");
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Every name of a file has a lock file of its own, and SQLite keeps its journals by name too,
// so programs working through two hard links of one set never hear of each other, and work
// that replaces the file would leave the other name on the old one. A symbolic link resolves
// to the one name and is no such case. Empty when `set` has one name, or is not made yet.
QString hardLinkRefusal(const QString& set, AccountSetLock::Kind kind)
{
    struct stat st {};
    if (::stat(QFile::encodeName(set).constData(), &st) != 0 || st.st_nlink <= 1)
        return {};
    const QString why = kind == AccountSetLock::Kind::Exclusive
        ? QStringLiteral("此项操作会以新文件替换它，而硬链接仍指向旧文件，账套会分成两个，因此没有进行。")
        : QStringLiteral("通过不同的名字使用此账套的程序互相不知道对方，会丢失彼此保存的数据，甚至损坏账套，"
                         "因此不能通过它登录或备份。");
    // The name the programs have worked through has the lock file beside it; its log, too,
    // lies only there.
    const QString keep = QFileInfo::exists(lockFileOf(set))
        ? QStringLiteral("请保留“%1”这个名字（此账套一直是通过它使用的），删除其他的名字。")
        : QStringLiteral("请保留一直用来使用此账套的那个名字（它旁边有同名、以“-lock”结尾的文件），删除“%1”。");
    return QStringLiteral("账套文件“%1”还有 %2 个硬链接（同一文件在其他位置的名字）。%3\n%4"
                          "删除之前，请先关闭所有使用此账套的程序，否则它们尚未写入账套文件的数据会丢失。"
                          "如需在其他位置打开此账套，请改用符号链接。")
        .arg(shown(set))
        .arg(st.st_nlink - 1)
        .arg(why, keep.arg(shown(set)));
}

// The lock file takes the set's protection wherever this program may change it: the set may
// have been made, or its mode or group changed, since the lock file was.
void matchSet(const QByteArray& lockName, const struct stat& set)
{
    const int fd = ::open(lockName.constData(), O_RDONLY | kLockFileFlags);
    if (fd < 0)
        return;
    const mode_t mode = set.st_mode & 0666;
    struct stat lock {};
    if (::fstat(fd, &lock) == 0 && (lock.st_uid == ::geteuid() || ::geteuid() == 0)
        && ((lock.st_mode & 07777) != mode || lock.st_gid != set.st_gid || lock.st_uid != set.st_uid))
        protectLike(fd, set, mode);
    ::close(fd);
}

QString unwritable(const QString& lockFile, int failure, const QString& why)
{
    return QStringLiteral("账套的锁文件“%1”不能写入：%2\n%3请检查该文件及账套所在文件夹的权限（应与账套文件相同）后再试。")
        .arg(shown(lockFile), os::systemReason(failure), why);
}

QString lockFailure(const QString& lockFile, int failure)
{
    return QStringLiteral("无法锁定账套的锁文件“%1”：%2\n请检查账套所在文件夹及该文件的权限后再试。")
        .arg(shown(lockFile), os::systemReason(failure));
}

struct Opened {
    int fd = -1;
    int writeError = 0;   // why the file could only be opened for reading
};

// Opens the lock file of the set at `setPath`, creating it with the set's protection. Only a
// shared claim can make do with reading.
Opened openLockFile(const QString& path, const QString& setPath, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat set {};
    const bool setExists = ::stat(QFile::encodeName(setPath).constData(), &set) == 0;
    Opened opened;
    opened.fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kLockFileFlags, 0666);
    if (opened.fd >= 0) {
        if (setExists)
            protectLike(opened.fd, set, set.st_mode & 0666);
        return opened;
    }
    if (errno == EEXIST) {
        if (setExists)
            matchSet(name, set);
        opened.fd = ::open(name.constData(), O_RDWR | kLockFileFlags);
        if (opened.fd < 0 && (errno == EACCES || errno == EROFS)) {
            opened.writeError = errno;
            opened.fd = ::open(name.constData(), O_RDONLY | kLockFileFlags);
        }
        if (opened.fd >= 0)
            return opened;
    }
    const int failure = errno;
    if (error)
        *error = QStringLiteral("无法打开账套的锁文件“%1”：%2\n请检查账套所在文件夹及该文件的权限后再试。")
                     .arg(shown(path), os::systemReason(failure));
    return opened;
}

} // namespace

// One open lock file of this process. Locks on an open file description (not on the process)
// make two descriptions conflict even within one process, and a failed request leaves the
// lock already held as it was, so a refused upgrade keeps the session's shared lock.
struct FileClaim::LockFile {
    QString setPath;   // resolved
    int fd = -1;
    bool writable = false;
    pid_t owner = 0;
    int shared = 0;
    int exclusive = 0;
    int operatorId = 0;   // who logged in through this program, for the costing claim's record

    ~LockFile() { ::close(fd); }

    short type() const { return exclusive > 0 ? F_WRLCK : shared > 0 ? F_RDLCK : F_UNLCK; }
    bool apply() const { return lockAs(fd, type()); }

    // Carries the lock over to `other`, the file opened for writing, without a moment in
    // which this program holds none: the two descriptions hold it side by side first.
    void moveTo(int other)
    {
        if (!lockAs(other, type())) {
            ::close(other);
            return;
        }
        ::close(fd);
        fd = other;
        writable = true;
    }

    // This process's lock file `id`; a forked child inherits its parent's table but is a
    // program of its own.
    static std::shared_ptr<LockFile> ours(const FileId& id)
    {
        std::shared_ptr<LockFile> file = std::static_pointer_cast<LockFile>(openFiles().value(id).lock());
        return file && file->owner == ::getpid() ? file : nullptr;
    }

    // Who logged in to the set `resolvedSet` through this program; 0 for nobody.
    static int operatorOn(const QString& resolvedSet)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(lockFileOf(resolvedSet)).constData(), &st) != 0)
            return 0;
        const std::lock_guard<std::mutex> guard(tableMutex());
        const std::shared_ptr<LockFile> file = ours(FileId(quint64(st.st_dev), quint64(st.st_ino)));
        return file ? file->operatorId : 0;
    }
};

// A costing run's claim on a file set: a write lock on an open description of the set's
// costing file of its own, so that a second run is refused even within one program.
struct FileClaim::CostingFile {
    int fd = -1;
    ~CostingFile() { ::close(fd); }

    // The holder's record, which the run writes once it holds the lock; "" before it has.
    QString record() const
    {
        char text[256];
        const ssize_t size = ::pread(fd, text, sizeof text, 0);
        return size > 0 ? QString::fromUtf8(text, size).trimmed() : QString();
    }

    // False when the record could not be written.
    bool write(const QString& record) const
    {
        const QByteArray text = record.toUtf8();
        return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == ssize_t(text.size());
    }
};

FileClaim::FileClaim(std::unique_ptr<CostingFile> costing) : m_costing(std::move(costing)), m_kind(Kind::Costing) {}

FileClaim::FileClaim(std::shared_ptr<LockFile> file, Kind kind) : m_file(std::move(file)), m_kind(kind) {}

QString FileClaim::lockFilePath(const QString& setPath)
{
    return lockFileOf(resolvedPath(setPath));
}

std::unique_ptr<AccountSetLock> FileClaim::takeCostingFile(const QString& set, QString* error)
{
    const QString path = costingFileOf(set);
    QString refusal;
    auto costing = std::make_unique<CostingFile>();
    const Opened opened = openLockFile(path, set, &refusal);
    costing->fd = opened.fd;
    if (opened.fd >= 0 && opened.writeError != 0)
        refusal = unwritable(path, opened.writeError, QStringLiteral("核算出库成本要写入该文件，以免两个核算同时进行。"));
    else if (opened.fd >= 0 && !lockAs(opened.fd, F_WRLCK))
        refusal = errno == EAGAIN || errno == EACCES ? ClaimHolder::costingRefusal(holdersOf(*costing, set))
                                                     : lockFailure(path, errno);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return nullptr;
    }
    // Unwritten, the record leaves the others only "another program" to name.
    costing->write(ClaimHolder::record(LockFile::operatorOn(set)));
    return std::unique_ptr<AccountSetLock>(new FileClaim(std::move(costing)));
}

std::unique_ptr<AccountSetLock> FileClaim::take(const QString& setPath, Kind kind, QString* error)
{
    const QString set = resolvedPath(setPath);
    if (kind == Kind::Costing)
        return takeCostingFile(set, error);
    // Refused before a lock file is made beside it.
    if (const QString kindRefusal = FileIdentity::refusalToOpen(setPath); !kindRefusal.isEmpty()) {
        if (error)
            *error = kindRefusal;
        return nullptr;
    }
    if (const QString refusal = hardLinkRefusal(set, kind); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return nullptr;
    }
    const QString path = lockFileOf(set);
    const Opened opened = openLockFile(path, set, error);
    if (opened.fd < 0)
        return nullptr;
    if (kind == Kind::Exclusive && opened.writeError != 0) {
        ::close(opened.fd);
        if (error)
            *error = unwritable(path, opened.writeError, QStringLiteral("此项操作要写入该文件才能独占账套。"));
        return nullptr;
    }
    const FileId id = idOf(opened.fd);
    const std::lock_guard<std::mutex> guard(tableMutex());
    std::shared_ptr<LockFile> file = LockFile::ours(id);
    if (!file) {
        file = std::make_shared<LockFile>();
        file->setPath = set;
        file->fd = opened.fd;
        file->writable = opened.writeError == 0;
        file->owner = ::getpid();
        openFiles().insert(id, file);
    } else if (!file->writable && opened.writeError == 0) {
        file->moveTo(opened.fd);
    } else {
        ::close(opened.fd);
    }
    int& count = kind == Kind::Exclusive ? file->exclusive : file->shared;
    ++count;
    if (!file->apply()) {
        const int failure = errno;
        --count;
        if (!error)
            return nullptr;
        if (failure != EAGAIN && failure != EACCES)
            *error = lockFailure(path, failure);
        else if (kind == Kind::Exclusive)
            *error = QStringLiteral("另一个程序正在使用此账套（已登录此账套）。此项操作需要独占账套："
                                    "请让其他使用此账套的程序退出此账套后再试。");
        else
            *error = QStringLiteral("另一个程序正在整理压缩或恢复此账套，现在不能使用它。请等它完成后再试。");
        return nullptr;
    }
    return std::unique_ptr<AccountSetLock>(new FileClaim(std::move(file), kind));
}

FileClaim::~FileClaim()
{
    if (!m_file)
        return;
    const std::lock_guard<std::mutex> guard(tableMutex());
    --(m_kind == Kind::Exclusive ? m_file->exclusive : m_file->shared);
    // Going back to shared, or letting go, always succeeds.
    m_file->apply();
}

void FileClaim::nameHolder(int operatorId) const
{
    if (m_file) {
        const std::lock_guard<std::mutex> guard(tableMutex());
        m_file->operatorId = operatorId;
    }
}

// The holder named by the costing file of the set `resolvedSet`, none before it is written.
QStringList FileClaim::holdersOf(const CostingFile& costing, const QString& resolvedSet)
{
    const QString record = costing.record();
    if (record.isEmpty())
        return {};
    return {ClaimHolder::described(record, QString(), [&resolvedSet](int operatorId) {
        const ConnectionPtr set = Connection::open(resolvedSet, nullptr, Connection::OpenMode::ReadOnly);
        return set ? ClaimHolder::operatorName(*set, operatorId) : QString();
    })};
}

void FileClaim::followSet() const
{
    if (!m_file)
        return;
    struct stat set {};
    if (::stat(QFile::encodeName(m_file->setPath).constData(), &set) == 0)
        matchSet(QFile::encodeName(lockFileOf(m_file->setPath)), set);
}

bool FileClaim::heldAloneElsewhere(const QString& setPath)
{
    const int fd = ::open(QFile::encodeName(lockFilePath(setPath)).constData(), O_RDONLY | kLockFileFlags);
    if (fd < 0)
        return false;
    // This program's own exclusive lock would show through another description as well.
    bool mine = false;
    {
        const std::lock_guard<std::mutex> guard(tableMutex());
        const std::shared_ptr<LockFile> ours = LockFile::ours(idOf(fd));
        mine = ours && ours->exclusive > 0;
    }
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const bool held = !mine && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    ::close(fd);
    return held;
}

} // namespace db
