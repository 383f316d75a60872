/*
 * Counts the waits under way on a connection; the count drops in Waiting's destructor, so an
 * exception also ends the wait.
 */
#include "platform/db/server/ExchangeGuard.h"

#include "platform/db/DbError.h"

namespace db {

ExchangeGuard::Waiting::Waiting(ExchangeGuard& guard) : m_guard(guard)
{
    ++m_guard.m_waits;
}

ExchangeGuard::Waiting::~Waiting()
{
    --m_guard.m_waits;
}

void ExchangeGuard::refuseNested() const
{
    if (m_waits > 0)
        throw DbError(refusalText());
}

QString ExchangeGuard::refusalText()
{
    return QStringLiteral("程序正在等待数据库服务器对上一步的回答，这一步没有做。请等上一步完成"
                          "（或在等待的窗口中按“取消”）后再试一次。");
}

} // namespace db
