#include "app/accountset/AccountSetTemp.h"

#include "platform/db/DbError.h"
#include "platform/db/file/FileProtection.h"
#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QStringList kJournals{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
constexpr int kAttempts = 3;

const QRegularExpression& workFileName()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+\\.[0-9a-f]{32}\\.pelvan-tmp)(-journal|-wal|-shm)?$"));
    return pattern;
}

// The writer's mark: a lock on the first byte, which SQLite never locks (its own locks lie a
// gigabyte into the file), so it does not hinder the writing.
bool lockFirstByte(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool stillNamed(int fd, const QByteArray& name)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

void removeWithJournals(const QString& path)
{
    QFile::remove(path);
    for (const QString& suffix : kJournals)
        QFile::remove(path + suffix);
}

} // namespace

AccountSetTemp::AccountSetTemp(const QString& target, const struct stat& model, mode_t mode)
{
    for (int attempt = 0; attempt < kAttempts && m_fd < 0; ++attempt) {
        m_path = target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pelvan-tmp");
        const QByteArray name = QFile::encodeName(m_path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw db::DbError(QStringLiteral("无法在“%1”所在的文件夹中建立临时文件：%2\n请检查该文件夹的权限和磁盘空间后再试。")
                                  .arg(QDir::toNativeSeparators(target), os::systemReason(errno)));
        db::protectLike(fd, model, mode);
        // Another program clearing leftovers may have taken the file between its making and
        // the lock; then it is gone, or about to be, and a new one is made.
        if (lockFirstByte(fd) && stillNamed(fd, name))
            m_fd = fd;
        else
            ::close(fd);
    }
    if (m_fd < 0)
        throw db::DbError(QStringLiteral("无法在“%1”所在的文件夹中建立临时文件，请稍后再试。").arg(QDir::toNativeSeparators(target)));
}

AccountSetTemp::~AccountSetTemp()
{
    if (!m_placed)
        removeWithJournals(m_path);
    ::close(m_fd);
}

void AccountSetTemp::sync() const
{
    if (::fsync(m_fd) != 0)
        throw db::DbError(QStringLiteral("无法写入磁盘 %1：%2").arg(m_path, os::systemReason(errno)));
}

void AccountSetTemp::removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    QStringList orphanJournals;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = workFileName().match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(entry);
        if (match.capturedLength(2) > 0) {
            // A journal outlives its work file only when a run ended between the two removals.
            if (!QFileInfo::exists(dir.filePath(match.captured(1))))
                orphanJournals << path;
            continue;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (lockFirstByte(fd))
            removeWithJournals(path);
        ::close(fd);
    }
    for (const QString& journal : std::as_const(orphanJournals))
        QFile::remove(journal);
}
