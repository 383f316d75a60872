/*
 * Vets a new database's name and the role's rights, then creates or drops databases over the set's
 * own connection. Both checks return a message for the user, empty when nothing stands in the way;
 * create() here calls neither.
 */
#include "platform/db/server/ServerDatabase.h"

#include "platform/db/server/PgConnection.h"

namespace db::ServerDatabase {

namespace {

// The server keeps no more of a name than this; the rest would be cut off without a word.
constexpr int kMaxNameBytes = 63;

PgConnection& server(Connection& c)
{
    // A cast to a reference throws std::bad_cast when the connection is not a PgConnection.
    return dynamic_cast<PgConnection&>(c);
}

} // namespace

QString nameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入新数据库的名称。");
    // The limit counts UTF-8 bytes, not characters: 21 Chinese characters make 63 and pass, 22
    // make 66 and are refused.
    const qsizetype bytes = name.toUtf8().size();
    if (bytes > kMaxNameBytes)
        return QStringLiteral("数据库名“%1”太长：服务器上的数据库名最多 %2 个字节，这个名称有 %3 个字节（一个汉字占 3 个字节）。"
                              "请取一个短一些的名称。")
            .arg(name)
            .arg(kMaxNameBytes)
            .arg(bytes);
    return {};
}

QString createRefusal(Connection& c)
{
    // A superuser may create databases even without rolcreatedb, so either flag is enough.
    const bool may = c.scalar(QStringLiteral("SELECT CASE WHEN rolcreatedb OR rolsuper THEN 1 ELSE 0 END FROM pg_roles "
                                             "WHERE rolname = current_user"))
                         .toInt()
                     == 1;
    if (may)
        return {};
    return QStringLiteral("数据库用户“%1”没有在服务器上建立数据库的权限（CREATEDB）。")
        .arg(c.scalar(QStringLiteral("SELECT current_user")).toString());
}

bool exists(Connection& c, const QString& name)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
}

void create(Connection& c, const QString& name)
{
    server(c).createDatabase(name);
}

void drop(Connection& c, const QString& name)
{
    server(c).dropDatabase(name);
}

} // namespace db::ServerDatabase
