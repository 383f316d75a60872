#include "billframe/editor/SaveRefusal.h"

#include "platform/db/DbError.h"
#include "platform/db/SetName.h"

#include <QDir>

namespace SaveRefusal {

namespace {

QString kept()
{
    return QStringLiteral("单据没有保存，仍留在窗口中。");
}

QString keptUntilTheServerIsBack()
{
    return QStringLiteral("单据没有保存，仍留在窗口中；数据库服务器恢复后可以再保存。");
}

// A file set whose name no longer leads to a file was moved, renamed or deleted since the
// log-in. The opening's own words would send the operator to choose another set, which the
// editor cannot do; under its old name again, the set takes the bill.
QString gone(const QString& set)
{
    return QStringLiteral("账套文件“%1”已不在登录时的位置，它在使用期间被移动、改名或删除了。\n"
                          "单据没有保存，仍留在窗口中。把账套文件放回原处、改回原来的名字后，可以再保存；"
                          "否则请先记下这张单据，退出后通过账套文件现在的名字重新登录，再录入一次。")
        .arg(QDir::toNativeSeparators(set));
}

} // namespace

QString notOpened(const QString& set, const QString& why)
{
    if (db::SetName::fileGone(set))
        return gone(set);
    return why + QLatin1Char('\n') + (db::SetName::isServer(set) ? keptUntilTheServerIsBack() : kept());
}

QString failed(const QString& set, const db::DbError& error)
{
    switch (error.kind()) {
    case db::DbError::Kind::OutcomeUnknown:
        // It may be in the set: the message says how to find out before saving again.
        return error.message() + QStringLiteral("\n单据仍留在窗口中。");
    case db::DbError::Kind::Disconnected:
        return error.message() + QLatin1Char('\n') + keptUntilTheServerIsBack();
    default:
        break;
    }
    if (db::SetName::fileGone(set))
        return gone(set);
    return failed(error.message());
}

QString failed(const QString& why)
{
    return why + QLatin1Char('\n') + kept();
}

} // namespace SaveRefusal
