/*
 * Tells files apart by what stat reports and words the messages for a set's path that leads to the
 * wrong thing. A snapshot taken by of() stays as it was, and isAt() compares it with a fresh one.
 * No file is held open, so an answer holds only for the moment of the look.
 */
#include "platform/db/file/FileIdentity.h"

#include "platform/os/SystemReason.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace db {

namespace {

QString kindName(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道");
    if (S_ISCHR(mode))
        return QStringLiteral("字符设备");
    if (S_ISBLK(mode))
        return QStringLiteral("块设备");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    return QStringLiteral("特殊文件");
}

} // namespace

FileIdentity FileIdentity::of(const QString& path)
{
    FileIdentity identity;
    struct stat st {};
    // Any failure of stat, such as a directory that may not be searched, counts as leading
    // nowhere.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return identity;
    identity.m_exists = true;
    identity.m_device = st.st_dev;
    identity.m_inode = st.st_ino;
    identity.m_mode = st.st_mode;
    return identity;
}

bool FileIdentity::isRegularFile() const
{
    return m_exists && S_ISREG(m_mode);
}

bool FileIdentity::isAt(const QString& path) const
{
    const FileIdentity now = of(path);
    // Two snapshots of nothing both hold device 0 and inode 0, so without the exists checks they
    // would match. Inode numbers repeat across file systems, hence the device.
    return m_exists && now.m_exists && now.m_device == m_device && now.m_inode == m_inode;
}

QString FileIdentity::notRegular() const
{
    if (!m_exists || S_ISREG(m_mode))
        return {};
    if (S_ISDIR(m_mode))
        return os::systemReason(EISDIR);
    return QStringLiteral("它是%1，不是普通文件").arg(kindName(m_mode));
}

QString FileIdentity::refusalToOpen(const QString& path)
{
    const QString why = of(path).notRegular();
    if (why.isEmpty())
        return {};
    // One arg call fills both places, so a "%2" within the path stays as it is.
    return QStringLiteral("无法打开“%1”：%2。请选择正确的账套文件。").arg(QDir::toNativeSeparators(path), why);
}

QString FileIdentity::movedAway(const QString& path)
{
    return QStringLiteral("账套文件“%1”在使用期间被移动、改名或删除了，这次的操作没有保存。"
                          "请退出后通过账套文件现在的名字重新登录，再做一次。")
        .arg(QDir::toNativeSeparators(path));
}

QString FileIdentity::movedWhileSaving(const QString& path)
{
    return QStringLiteral("账套文件“%1”在保存期间被移动、改名或删除了，这次的操作可能没有保存进去。"
                          "请退出后通过账套文件现在的名字重新登录，先查看这次操作的结果是否已在账套中，没有的话再做一次。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace db
