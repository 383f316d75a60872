/*
 * Holds the module's shared state and its connection, and shows its messages. openDB() takes the
 * account set path from state(), so that must be filled first, and each successful open needs one
 * closeDB().
 */
#include "modules/selfreport/SelfReportModule.h"

#include "platform/db/ConnectionHolder.h"
#include "platform/db/DbError.h"

namespace selfreport {

namespace {

db::ConnectionHolder& holder()
{
    static db::ConnectionHolder h;
    return h;
}

} // namespace

State& state()
{
    static State s;
    return s;
}

bool openDB()
{
    QString error;
    if (holder().acquire(state().connection.filePath, &error))
        return true;
    failed(QStringLiteral("数据库不存在或服务器拒绝访问!"), error, ui::Icon::Critical);
    return false;
}

void closeDB()
{
    holder().release();
}

db::Connection& conn()
{
    // Use outside an open scope surfaces as a DbError instead of dereferencing an empty holder.
    if (!holder().isOpen())
        throw db::DbError(QStringLiteral("数据库连接未打开"));
    return *holder();
}

ui::Answer tell(const QString& text, ui::Icon icon, ui::Buttons buttons)
{
    return ui::prompts().message(text, state().msgTitle, icon, buttons);
}

void failed(const QString& what, const QString& detail, ui::Icon icon)
{
    tell(what + QLatin1Char('\n') + detail, icon);
}

} // namespace selfreport
