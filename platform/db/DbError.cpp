/*
 * Turns a failure into an exception that carries text for the operator. An engine's result code is
 * sorted into a kind by kindOf(), the kind picks the advice, and operatorText() adds the engine's
 * own words. Messages the program words itself skip that path and are kept as given.
 */
#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace db {

namespace {

QString operatorText(DbError::Kind kind, const QString& engineText)
{
    const QString advice = DbError::advice(kind);
    if (engineText.isEmpty())
        return advice;
    return advice + QStringLiteral("\n（数据库信息：%1）").arg(engineText);
}

} // namespace

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

DbError::DbError(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
{
}

DbError::DbError(int code, const QString& engineText, const QString& sql) : DbError(kindOf(code), code, engineText, sql) {}

// The text is built twice because the base class is initialised before m_message and cannot read
// it.
DbError::DbError(Kind kind, int code, const QString& engineText, const QString& sql)
    : std::runtime_error(operatorText(kind, engineText).toStdString()), m_message(operatorText(kind, engineText)),
      m_engineText(engineText), m_sql(sql), m_code(code), m_kind(kind)
{
}

DbError::Kind DbError::kindOf(int code)
{
    // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10,
    // SQLITE_IOERR, so extended codes need no cases of their own.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Kind::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_EMPTY:
        return Kind::NotAccountSet;
    case SQLITE_FULL:
        return Kind::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return Kind::Io;
    default:
        return Kind::Failed;
    }
}

QString DbError::advice(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
    case Kind::Conflict:
        return QStringLiteral("账套正被其他程序使用，操作没有完成。请稍后再试；如果一直如此，请关闭其他正在使用此账套的程序。");
    case Kind::Replacing:
        return QStringLiteral("另一个程序正在整理压缩或恢复此账套，操作没有完成。请稍候片刻再试。");
    case Kind::ReadOnly:
        return QStringLiteral("账套文件是只读的，不能写入，操作没有完成。请检查文件及其所在文件夹的属性和权限，或把账套复制到可写的位置后再打开。");
    case Kind::NotAccountSet:
        return QStringLiteral("文件已损坏或不是账套文件，没有打开。请选择正确的账套文件，或用备份恢复账套。");
    case Kind::DiskFull:
        return QStringLiteral("磁盘空间不足，操作没有完成。请清理磁盘后再试。");
    case Kind::Io:
        return QStringLiteral("读写账套文件出错，操作没有完成。请检查磁盘、网络连接和文件权限后再试。");
    case Kind::Disconnected:
        return QStringLiteral("与数据库服务器的连接已断开，操作没有完成，没有保存任何内容。请检查网络和数据库服务器，稍后再试。");
    // The save may have gone through, so unlike the other texts this one must not invite an
    // immediate retry, which could store the bill twice.
    case Kind::OutcomeUnknown:
        return QStringLiteral("保存时与数据库服务器的连接断开了，程序无法得知刚才的内容是否已经保存。请不要直接再保存一次："
                              "等数据库服务器恢复后，先在单据查询或相应的列表中查找刚才保存的内容，确认没有保存后再保存，以免保存两次。");
    case Kind::Denied:
        return QStringLiteral("数据库用户没有在此账套中这样操作的权限，操作没有完成。请数据库管理员为您的数据库用户开通此账套的权限后再试。");
    case Kind::Failed:
        break;
    }
    // Also reached by kinds without a case above. Its closing words point to the engine text that
    // operatorText() puts on the next line.
    return QStringLiteral("数据库操作失败，操作没有完成。请再试一次；如果问题依旧，请把以下信息告诉维护人员。");
}

} // namespace db
