#include "platform/db/AccountSetLock.h"

#include "platform/db/ClaimHolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FileIdentity.h"
#include "platform/db/FileProtection.h"
#include "platform/db/ResolvedPath.h"
#include "platform/db/SetName.h"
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

// The operator's name in the set; "" in a set without its users yet.
QString operatorName(Connection& connection, int operatorId)
{
    try {
        return connection.scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {operatorId}).toString();
    } catch (const DbError&) {
        return QString();
    }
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
struct AccountSetLock::LockFile {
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
struct AccountSetLock::CostingFile {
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

AccountSetLock::AccountSetLock(std::unique_ptr<CostingFile> costing) : m_costing(std::move(costing)), m_kind(Kind::Costing) {}

AccountSetLock::AccountSetLock(std::shared_ptr<LockFile> file, Kind kind) : m_file(std::move(file)), m_kind(kind) {}

// This process's connection that holds its claims on one server set. Its application name
// says who holds them, "Pelvan:<operator id>@<computer>", so that a refusal can name them: the
// server keeps only ASCII there, and the operator's name is read from the set's users. The
// server lets go of the claims when that connection is lost; they are taken again as soon as
// it is back. When they cannot be (another program took the set alone meanwhile), the claims
// of before are lost for good: a new epoch begins, and only claims taken in it are held.
class AccountSetLock::ServerClaims {
public:
    explicit ServerClaims(ConnectionPtr connection) : m_connection(std::move(connection))
    {
        m_connection->setOnRenewed([this] { takeAgain(); });
    }

    static std::shared_ptr<ServerClaims> of(const QString& uri, QString* error)
    {
        static QHash<QString, std::weak_ptr<ServerClaims>> held;
        std::shared_ptr<ServerClaims> claims = held.value(uri).lock();
        // A forked child inherits its parent's table but is a program of its own.
        if (claims && claims->m_owner == ::getpid())
            return claims;
        ConnectionPtr connection = Connection::open(uri, error);
        if (!connection)
            return nullptr;
        claims = std::make_shared<ServerClaims>(std::move(connection));
        claims->nameHolder(0);
        held.insert(uri, claims);
        return claims;
    }

    int epoch() const { return m_epoch; }
    // Whether the claims of `epoch` still stand; the refusal when they are lost.
    QString lostSince(int epoch) const { return epoch == m_epoch ? QString() : m_loss; }

    bool take(Kind kind)
    {
        if (!lock(kind))
            return false;
        ++count(kind);
        return true;
    }

    void release(Kind kind, int epoch)
    {
        if (epoch != m_epoch)
            return;
        --count(kind);
        try {
            m_connection->query(kind == Kind::Shared ? QStringLiteral("SELECT pg_advisory_unlock_shared(?)")
                                                     : QStringLiteral("SELECT pg_advisory_unlock(?)"),
                                {keyOf(kind)});
        } catch (const DbError&) {
            // A lost connection holds nothing any more.
        }
    }

    void renew() { m_connection->renewIfLost(); }

    // `operatorId` 0: nobody has logged in through this program yet.
    void nameHolder(int operatorId)
    {
        m_operatorId = operatorId;
        try {
            m_connection->query(QStringLiteral("SELECT set_config('application_name', ?, false)"),
                                {ClaimHolder::record(operatorId)});
        } catch (const DbError&) {
            // A lost connection holds no claim to name.
        }
    }

    // The other programs that hold a claim of `kind`: who is logged in there, and from which
    // computer.
    QStringList holders(Kind kind)
    {
        QStringList names;
        const Recordset rs = m_connection->query(
            QStringLiteral("SELECT DISTINCT a.application_name, coalesce(host(a.client_addr), '') FROM pg_locks AS l "
                           "JOIN pg_stat_activity AS a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted "
                           "AND l.objid = ? AND l.pid <> pg_backend_pid() "
                           "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                           "ORDER BY 1, 2"),
            {keyOf(kind) & 0xffffffff});
        for (const QVariantList& row : rs.rows())
            names << ClaimHolder::described(row.at(0).toString(), row.at(1).toString(),
                                            [this](int operatorId) { return operatorName(*m_connection, operatorId); });
        return names;
    }

private:
    static constexpr qint64 kPresence = 0x50726573;
    static constexpr qint64 kCosting = 0x4669666f;

    static qint64 keyOf(Kind kind) { return kind == Kind::Costing ? kCosting : kPresence; }

    int& count(Kind kind) { return kind == Kind::Exclusive ? m_exclusive : kind == Kind::Costing ? m_costing : m_shared; }

    // Statements of their own, never a write: a claim neither waits for a writer nor holds one up.
    bool lock(Kind kind)
    {
        return m_connection->scalar(kind == Kind::Shared ? QStringLiteral("SELECT pg_try_advisory_lock_shared(?)")
                                                         : QStringLiteral("SELECT pg_try_advisory_lock(?)"),
                                    {keyOf(kind)}).toInt() != 0;
    }

    void takeAgain()
    {
        nameHolder(m_operatorId);
        bool taken = true;
        for (const Kind kind : {Kind::Exclusive, Kind::Costing, Kind::Shared})
            for (int i = 0; i < count(kind) && taken; ++i)
                taken = lock(kind);
        if (taken)
            return;
        m_connection->query(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        m_loss = m_exclusive > 0
            ? QStringLiteral("与数据库服务器的连接曾经中断，其间其他程序登录了此账套，本程序不再独占它，正在进行的操作没有完成。"
                             "请让其他程序退出此账套后再试。")
            : QStringLiteral("与数据库服务器的连接曾经中断，其间另一个程序开始整理压缩或恢复此账套。"
                             "本次登录不能再使用此账套，请重新登录。");
        m_shared = m_exclusive = m_costing = 0;
        ++m_epoch;
        throw DbError(m_loss);
    }

    ConnectionPtr m_connection;
    pid_t m_owner = ::getpid();
    int m_shared = 0;
    int m_exclusive = 0;
    int m_costing = 0;
    int m_operatorId = 0;
    int m_epoch = 0;
    QString m_loss;   // why the claims of the epochs before were lost
};

AccountSetLock::AccountSetLock(std::shared_ptr<ServerClaims> server, Kind kind)
    : m_server(std::move(server)), m_kind(kind), m_epoch(m_server->epoch())
{
}

AccountSetLock::Standing AccountSetLock::renew(QString* why)
{
    if (!m_server)
        return Standing::Held;
    try {
        m_server->renew();
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Disconnected) {
            *why = e.message();
            return Standing::Unreachable;
        }
        *why = e.message();
        return Standing::Lost;
    }
    *why = m_server->lostSince(m_epoch);
    return why->isEmpty() ? Standing::Held : Standing::Lost;
}

std::unique_ptr<AccountSetLock> AccountSetLock::takeOnServer(const QString& uri, Kind kind, QString* error)
{
    const auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    try {
        QString openError;
        std::shared_ptr<ServerClaims> claims = ServerClaims::of(uri, &openError);
        if (!claims)
            return refuse(openError);
        if (claims->take(kind))
            return std::unique_ptr<AccountSetLock>(new AccountSetLock(std::move(claims), kind));
        if (kind == Kind::Shared)
            return refuse(QStringLiteral("另一个程序正在整理压缩或恢复此账套，现在不能使用它。请等它完成后再试。"));
        const QStringList holders = claims->holders(kind);
        if (kind == Kind::Costing)
            return refuse(ClaimHolder::costingRefusal(holders));
        return refuse(QStringLiteral("另一个程序正在使用此账套（已登录此账套）：%1。此项操作需要独占账套："
                                     "请让他们退出此账套后再试。")
                          .arg(holders.isEmpty() ? QStringLiteral("未知的程序") : holders.join(QStringLiteral("；"))));
    } catch (const DbError& e) {
        return refuse(e.message());
    }
}

QString AccountSetLock::lockFilePath(const QString& setPath)
{
    return lockFileOf(resolvedPath(setPath));
}

std::unique_ptr<AccountSetLock> AccountSetLock::takeCostingFile(const QString& set, QString* error)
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
    return std::unique_ptr<AccountSetLock>(new AccountSetLock(std::move(costing)));
}

std::unique_ptr<AccountSetLock> AccountSetLock::take(const QString& setPath, Kind kind, QString* error)
{
    if (SetName::isServer(setPath))
        return takeOnServer(setPath, kind, error);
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
    return std::unique_ptr<AccountSetLock>(new AccountSetLock(std::move(file), kind));
}

std::unique_ptr<AccountSetLock> AccountSetLock::takeOrThrow(const QString& setPath, Kind kind)
{
    QString refusal;
    std::unique_ptr<AccountSetLock> claim = take(setPath, kind, &refusal);
    if (!claim)
        throw DbError(refusal);
    return claim;
}

AccountSetLock::~AccountSetLock()
{
    if (m_server) {
        m_server->release(m_kind, m_epoch);
        return;
    }
    if (!m_file)
        return;
    const std::lock_guard<std::mutex> guard(tableMutex());
    --(m_kind == Kind::Exclusive ? m_file->exclusive : m_file->shared);
    // Going back to shared, or letting go, always succeeds.
    m_file->apply();
}

void AccountSetLock::nameHolder(int operatorId) const
{
    if (m_server)
        m_server->nameHolder(operatorId);
    if (m_file) {
        const std::lock_guard<std::mutex> guard(tableMutex());
        m_file->operatorId = operatorId;
    }
}

// The holder named by the costing file of the set `resolvedSet`, none before it is written.
QStringList AccountSetLock::holdersOf(const CostingFile& costing, const QString& resolvedSet)
{
    const QString record = costing.record();
    if (record.isEmpty())
        return {};
    return {ClaimHolder::described(record, QString(), [&resolvedSet](int operatorId) {
        const ConnectionPtr set = Connection::open(resolvedSet, nullptr, Connection::OpenMode::ReadOnly);
        return set ? operatorName(*set, operatorId) : QString();
    })};
}

void AccountSetLock::followSet() const
{
    if (!m_file)
        return;
    struct stat set {};
    if (::stat(QFile::encodeName(m_file->setPath).constData(), &set) == 0)
        matchSet(QFile::encodeName(lockFileOf(m_file->setPath)), set);
}

bool AccountSetLock::heldAloneElsewhere(const QString& setPath)
{
    if (SetName::isServer(setPath))
        return false;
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
