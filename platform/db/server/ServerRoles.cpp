#include "platform/db/server/ServerRoles.h"

#include "platform/db/Connection.h"

namespace db::ServerRoles {

namespace {

// The clerks' role, where the role of the connection owns the database and the clerks lack
// any of their rights on what it holds.
const QString kClerksLackingRights = QStringLiteral(
    "SELECT r.rolname FROM pg_roles AS r JOIN pg_database AS d ON d.datname = current_database() "
    "WHERE r.rolname = current_database() || '_clerk' AND d.datdba = (SELECT oid FROM pg_roles WHERE rolname = current_user) "
    "AND (EXISTS (SELECT 1 FROM pg_class AS c WHERE c.relnamespace = current_schema()::regnamespace "
    "AND c.relkind IN ('r', 'p', 'v') AND NOT (has_table_privilege(r.oid, c.oid, 'SELECT') "
    "AND has_table_privilege(r.oid, c.oid, 'INSERT') AND has_table_privilege(r.oid, c.oid, 'UPDATE') "
    "AND has_table_privilege(r.oid, c.oid, 'DELETE'))) "
    "OR EXISTS (SELECT 1 FROM pg_class AS c WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind = 'S' "
    "AND NOT (has_sequence_privilege(r.oid, c.oid, 'USAGE') AND has_sequence_privilege(r.oid, c.oid, 'UPDATE'))) "
    "OR NOT EXISTS (SELECT 1 FROM pg_default_acl AS a, aclexplode(a.defaclacl) AS x "
    "WHERE a.defaclrole = d.datdba AND a.defaclnamespace = current_schema()::regnamespace "
    "AND a.defaclobjtype = 'r' AND x.grantee = r.oid AND x.privilege_type = 'DELETE') "
    "OR (to_regnamespace('api') IS NOT NULL AND NOT (has_schema_privilege(r.oid, to_regnamespace('api'), 'USAGE') "
    "AND NOT EXISTS (SELECT 1 FROM pg_proc AS p WHERE p.pronamespace = to_regnamespace('api') "
    "AND NOT has_function_privilege(r.oid, p.oid, 'EXECUTE')))))");

} // namespace

Owner ownerOf(Connection& c)
{
    if (!c.isServer())
        return {};
    const Recordset roles = c.query(QStringLiteral(
        "SELECT pg_get_userbyid(datdba), current_user, CASE WHEN pg_has_role(datdba, 'USAGE') THEN 1 ELSE 0 END "
        "FROM pg_database WHERE datname = current_database()"));
    const QVariantList row = roles.rows().value(0);
    if (row.isEmpty() || row.at(2).toInt() == 1)
        return {};
    return {row.at(0).toString(), row.at(1).toString()};
}

QString ownerRefusal(Connection& c, const QString& command)
{
    const Owner owner = ownerOf(c);
    if (owner.name.isEmpty())
        return {};
    return QStringLiteral("“%1”会改变账套的结构，只有账套数据库的所有者“%2”可以进行；现在连接服务器的数据库用户是“%3”。"
                          "请用数据库用户“%2”登陆此账套后再做（在登陆窗口的“服务器”中把数据库用户改为“%2”）。")
        .arg(command, owner.name, owner.current);
}

QString loginRefusal(Connection& c)
{
    if (!c.isServer())
        return {};
    const Connection::Statement read = loginRoleRead();
    return loginRefusalFrom(c.query(read.sql, read.params));
}

Connection::Statement loginRoleRead()
{
    // Membership reached through other roles counts, whether or not it passes on its rights:
    // such a member may take the role with SET ROLE.
    return {QStringLiteral(
                "SELECT current_user, current_database(), CASE WHEN rolsuper THEN 1 ELSE 0 END, CASE WHEN rolcreaterole THEN 1 ELSE 0 END, "
                "(SELECT string_agg(g.rolname, ', ' ORDER BY g.rolname) FROM pg_roles AS g "
                "WHERE g.rolname IN ('pg_read_server_files', 'pg_write_server_files', 'pg_execute_server_program') "
                "AND pg_has_role(current_user, g.oid, 'MEMBER')) FROM pg_roles WHERE rolname = current_user"),
            {}};
}

QString loginRefusalFrom(const Recordset& role)
{
    const QVariantList row = role.rows().value(0);
    if (row.isEmpty())
        return {};
    const QString user = row.at(0).toString();
    const QString database = row.at(1).toString();
    const QString fileRoles = row.at(4).toString();
    QString why;
    if (row.at(2).toInt() == 1)
        why = QStringLiteral("数据库用户“%1”是数据库服务器的超级用户，本程序不以超级用户登陆账套：超级用户越过服务器的一切权限检查，"
                             "一次误操作就可能损坏服务器上所有的数据库。\n").arg(user);
    else if (row.at(3).toInt() == 1)
        why = QStringLiteral("数据库用户“%1”可以建立和修改数据库角色（CREATEROLE），本程序不以这样的用户登陆账套："
                             "它能把别的角色（例如账套所有者的角色）授予自己，越过账套的权限。"
                             "请数据库管理员收回这项权限（ALTER ROLE %1 NOCREATEROLE），或改用下面的普通用户。\n").arg(user);
    else if (!fileRoles.isEmpty())
        why = QStringLiteral("数据库用户“%1”属于服务器的角色 %2，本程序不以这样的用户登陆账套："
                             "它能以数据库服务器的系统用户读写服务器上的文件或运行程序。"
                             "请数据库管理员把它移出这些角色（REVOKE %2 FROM %1），或改用下面的普通用户。\n").arg(user, fileRoles);
    else
        return {};
    return why + QStringLiteral("请数据库管理员为账套建立两个普通的数据库用户，再用其中之一登陆：\n"
                                "· 账套数据库的所有者“%1_owner”，用于新建、恢复、压缩、结转和升级账套"
                                "（createuser --pwprompt --createdb %1_owner；已有的账套由数据库管理员转给它：createdb -O %1_owner %1_new，"
                                "再 pg_dump --no-owner %1 | psql -U %1_owner %1_new）；\n"
                                "· 职员日常使用的“%2”（createuser --pwprompt %2），所有者登陆一次后即可使用。")
                     .arg(database, clerkRole(database));
}

QString clerkRole(const QString& database)
{
    return database + QStringLiteral("_clerk");
}

void letClerksIn(Connection& c)
{
    if (c.isServer())
        letClerksIn(c, c.query(kClerksLackingRights));
}

Connection::Statement clerksLackingRightsRead()
{
    return {kClerksLackingRights, {}};
}

void letClerksIn(Connection& c, const Recordset& lacking)
{
    const QString clerks = lacking.rows().value(0).value(0).toString();
    if (clerks.isEmpty())
        return;
    // Tables, sequences and functions the owner makes later (a new class, an upgrade, a
    // restore) reach the clerks by the owner's default rights; a column added to a table is
    // covered by the table's.
    const QString role = Connection::quoteName(clerks);
    QStringList statements;
    for (const char* rights : {"SELECT, INSERT, UPDATE, DELETE ON %1TABLES", "USAGE, SELECT, UPDATE ON %1SEQUENCES", "EXECUTE ON %1FUNCTIONS"}) {
        statements << QStringLiteral("GRANT %1 IN SCHEMA public TO %2").arg(QString::fromLatin1(rights).arg(QStringLiteral("ALL ")), role);
        statements << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT %1 TO %2").arg(QString::fromLatin1(rights).arg(QString()), role);
    }
    // The program's functions, where the set has them (ApiSchema), installed anew with the set.
    statements << QStringLiteral("DO $$BEGIN IF to_regnamespace('api') IS NOT NULL THEN GRANT USAGE ON SCHEMA api TO %1; "
                                 "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA api TO %1; END IF; END$$").arg(role);
    Transaction tx(c);
    c.executeScript(statements.join(QStringLiteral("; ")));
    tx.commit();
}

} // namespace db::ServerRoles
