#include "platform/os/SystemReason.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace os {

namespace {

struct Reason {
    int code;
    const char* text;   // UTF-8
};

constexpr Reason kReasons[] = {
    {EACCES, "没有权限"},
    {EPERM, "没有权限"},
    {EROFS, "所在的磁盘只读"},
    {ENOENT, "文件或文件夹不存在"},
    {ENOTDIR, "路径中的某一级不是文件夹"},
    {EISDIR, "它是一个文件夹，不是文件"},
    {EEXIST, "同名的文件或文件夹已经存在"},
    {ENAMETOOLONG, "文件名或路径过长"},
    {ELOOP, "它是一个符号链接，或路径中的符号链接过多"},
    {EXDEV, "不能在不同的磁盘之间移动文件"},
    {EBUSY, "文件正被系统占用"},
    {ETXTBSY, "文件正被运行中的程序占用"},
    {EMFILE, "本程序打开的文件过多"},
    {ENFILE, "系统打开的文件过多"},
    {ENOSPC, "磁盘空间不足"},
    {EDQUOT, "超出了磁盘配额"},
    {EFBIG, "文件超出了允许的大小"},
    {EIO, "磁盘读写出错"},
};

QString systemWords(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A failure Qt itself found, which no system code names.
QString kindReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ReadError:
        return QStringLiteral("读取出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入出错");
    case QFileDevice::ResourceError:
        return QStringLiteral("系统资源不足");
    case QFileDevice::PermissionsError:
        return systemReason(EACCES);
    default:
        return QStringLiteral("文件操作失败");
    }
}

} // namespace

QString systemReason(int code)
{
    for (const Reason& reason : kReasons)
        if (reason.code == code)
            return QString::fromUtf8(reason.text);
    return QStringLiteral("系统错误 %1（%2）").arg(code).arg(systemWords(code));
}

QString systemReason(const std::error_code& code)
{
    return systemReason(code.value());
}

QString systemReason(const QFileDevice& file)
{
    // The system lets a folder be opened for reading; Qt then refuses it in words of its own.
    if (QFileInfo(file.fileName()).isDir())
        return systemReason(EISDIR);
    // Qt words a system failure either way, depending on the call that failed.
    const QString words = file.errorString();
    for (const Reason& reason : kReasons)
        if (words == qt_error_string(reason.code) || words == systemWords(reason.code))
            return QString::fromUtf8(reason.text);
    return kindReason(file.error());
}

} // namespace os
