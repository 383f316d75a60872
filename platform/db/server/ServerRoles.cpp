#include "platform/db/server/ServerRoles.h"

#include "platform/db/Connection.h"

namespace db::ServerRoles {

namespace {

// The clerks' role may read the set and call the program's functions, nothing more: the use
// of the set's schema; SELECT on every table but the write keys' (a key is its program's own,
// asked after through api), and on the users' table only on the columns other than the
// password verifiers; EXECUTE on the set's functions; the use of the schema api and EXECUTE on
// its functions. Writes go through api alone.

// Whether the relation named `relation` has a twin among the views the clerks of role `role`
// read in its place (api.keep_cost_from_clerks): those of the schema named as their role, which
// keep what goods cost from some of them.
QString costMasked(const char* role, const char* relation)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_class AS k JOIN pg_namespace AS m ON m.oid = k.relnamespace "
                          "WHERE m.nspname = %1 AND k.relname = %2)")
        .arg(QLatin1String(role), QLatin1String(relation));
}

// Where the clerks' views that keep what goods cost stand behind the set's tables and views: the
// set has the functions that make them, but not the views, or a table they are to mask has none
// (an upgrade made it), a table's or view's columns differ from its view's (an upgrade added one),
// or a view over masked relations has none (the views were made anew).
const QString kCostMaskBehind =
    QStringLiteral("OR (to_regprocedure('api.keep_cost_from_clerks()') IS NOT NULL AND ("
                   "NOT EXISTS (SELECT 1 FROM pg_namespace AS m WHERE m.nspname = r.rolname "
                   "AND obj_description(m.oid, 'pg_namespace') LIKE 'masks: %') "
                   "OR EXISTS (SELECT 1 FROM pg_namespace AS m, "
                   "unnest(string_to_array(substr(obj_description(m.oid, 'pg_namespace'), 8), ' ')) AS t(name) "
                   "JOIN pg_class AS c ON c.relname = t.name AND c.relkind = 'r' WHERE m.nspname = r.rolname "
                   "AND c.relnamespace = n.oid AND NOT ")
    + costMasked("r.rolname", "c.relname")
    + QStringLiteral(") "
                     "OR EXISTS (SELECT 1 FROM pg_class AS k JOIN pg_namespace AS m ON m.oid = k.relnamespace "
                     "JOIN pg_class AS c ON c.relnamespace = n.oid AND c.relname = k.relname WHERE m.nspname = r.rolname "
                     "AND (SELECT array_agg(a.attname ORDER BY a.attnum) FROM pg_attribute AS a "
                     "WHERE a.attrelid = k.oid AND a.attnum > 0 AND NOT a.attisdropped) IS DISTINCT FROM "
                     "(SELECT array_agg(a.attname ORDER BY a.attnum) FROM pg_attribute AS a "
                     "WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)) "
                     "OR EXISTS (SELECT 1 FROM pg_rewrite AS w JOIN pg_depend AS d ON d.classid = 'pg_rewrite'::regclass "
                     "AND d.objid = w.oid AND d.refclassid = 'pg_class'::regclass AND d.refobjid <> w.ev_class "
                     "JOIN pg_class AS v ON v.oid = w.ev_class AND v.relnamespace = n.oid "
                     "JOIN pg_class AS c ON c.oid = d.refobjid AND c.relnamespace = n.oid WHERE ")
    + costMasked("r.rolname", "c.relname") + QStringLiteral(" AND NOT ") + costMasked("r.rolname", "v.relname")
    + QStringLiteral(")))");

// The clerks' role, where the role of the connection owns the database and the clerks' rights
// on what it holds differ from theirs: a right lacking, or one granted beyond them (what an
// earlier program granted: writing the tables, the sequences; the verifiers; the owner's
// default rights for what it makes later; making tables in a schema the owner's, granted to
// everyone). With it: 1 where the right they lack is the use of the schema itself (a schema
// dropped and made anew grants it to no one) and the owner may give it; 1 where they, or
// everyone, may make tables in the schema and the owner may take that back; the columns of
// the users' table the clerks read.
const QString kClerksRightsDiffer = QStringLiteral(
    "SELECT r.rolname, CASE WHEN NOT has_schema_privilege(r.oid, n.oid, 'USAGE') "
    "AND has_schema_privilege(n.oid, 'USAGE WITH GRANT OPTION') THEN 1 ELSE 0 END, "
    "CASE WHEN (has_schema_privilege('public', n.oid, 'CREATE') OR has_schema_privilege(r.oid, n.oid, 'CREATE')) "
    "AND pg_has_role(n.nspowner, 'USAGE') THEN 1 ELSE 0 END, "
    "(SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) FROM pg_attribute AS a "
    "WHERE a.attrelid = to_regclass('tbluser') AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'fpassword') "
    "FROM pg_roles AS r JOIN pg_database AS d ON d.datname = current_database() "
    "JOIN pg_namespace AS n ON n.nspname = 'public' "
    "WHERE r.rolname = current_database() || '_clerk' AND d.datdba = (SELECT oid FROM pg_roles WHERE rolname = current_user) "
    "AND (NOT has_schema_privilege(r.oid, n.oid, 'USAGE') OR has_schema_privilege(r.oid, n.oid, 'CREATE') "
    "OR EXISTS (SELECT 1 FROM pg_class AS c WHERE c.relnamespace = n.oid AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
    "AND c.relname NOT IN ('tbluser', 'tblwritekey') AND NOT has_table_privilege(r.oid, c.oid, 'SELECT') AND NOT ")
    + costMasked("r.rolname", "c.relname") + QStringLiteral(") "
    "OR EXISTS (SELECT 1 FROM pg_attribute AS a WHERE a.attrelid = to_regclass('tbluser') AND a.attnum > 0 "
    "AND NOT a.attisdropped AND a.attname <> 'fpassword' AND NOT has_column_privilege(r.oid, a.attrelid, a.attnum, 'SELECT')) "
    "OR EXISTS (SELECT 1 FROM pg_class AS c, aclexplode(c.relacl) AS x WHERE c.relnamespace = n.oid AND x.grantee = r.oid "
    "AND (c.relkind = 'S' OR c.relname IN ('tbluser', 'tblwritekey') OR x.privilege_type <> 'SELECT')) "
    "OR EXISTS (SELECT 1 FROM pg_class AS c JOIN pg_attribute AS a ON a.attrelid = c.oid, aclexplode(a.attacl) AS x "
    "WHERE c.relnamespace = n.oid AND x.grantee = r.oid "
    "AND (a.attname = 'fpassword' OR c.relname = 'tblwritekey' OR x.privilege_type <> 'SELECT')) "
    "OR EXISTS (SELECT 1 FROM pg_proc AS p WHERE p.pronamespace = n.oid AND p.prokind <> 'p' "
    "AND NOT has_function_privilege(r.oid, p.oid, 'EXECUTE')) "
    "OR NOT EXISTS (SELECT 1 FROM pg_default_acl AS a, aclexplode(a.defaclacl) AS x "
    "WHERE a.defaclrole = d.datdba AND a.defaclnamespace = n.oid "
    "AND a.defaclobjtype = 'r' AND x.grantee = r.oid AND x.privilege_type = 'SELECT') "
    "OR EXISTS (SELECT 1 FROM pg_default_acl AS a, aclexplode(a.defaclacl) AS x "
    "WHERE a.defaclrole = d.datdba AND a.defaclnamespace = n.oid AND x.grantee = r.oid "
    "AND (a.defaclobjtype = 'S' OR (a.defaclobjtype = 'r' AND x.privilege_type <> 'SELECT'))) "
    "OR (to_regnamespace('api') IS NOT NULL AND NOT (has_schema_privilege(r.oid, to_regnamespace('api'), 'USAGE') "
    "AND NOT EXISTS (SELECT 1 FROM pg_proc AS p WHERE p.pronamespace = to_regnamespace('api') "
    "AND NOT has_function_privilege(r.oid, p.oid, 'EXECUTE')))) ") + kCostMaskBehind + QStringLiteral(")");

// The rights of a clerk's work that the role of the connection lacks, where it is not the
// owner of the set's database, as the owner's log-in grants them: the owner, the role, a few of
// the rights and how many there are in all.
const QString kOwnRightsLacking = QStringLiteral(
    "SELECT pg_get_userbyid(d.datdba), current_user, l.what, count(*) OVER () "
    "FROM pg_database AS d JOIN pg_namespace AS n ON n.nspname = 'public' CROSS JOIN LATERAL ("
    "SELECT 0 AS o, 'USAGE ON SCHEMA public' AS what WHERE NOT has_schema_privilege(n.oid, 'USAGE') "
    "UNION ALL SELECT 1, 'SELECT ON TABLE ' || quote_ident(c.relname) FROM pg_class AS c "
    "WHERE c.relnamespace = n.oid AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND c.relname NOT IN ('tbluser', 'tblwritekey') "
    "AND NOT has_table_privilege(c.oid, 'SELECT') AND NOT ") + costMasked("current_user", "c.relname") + QStringLiteral(" "
    "UNION ALL SELECT 1, 'SELECT (' || string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) || ') ON TABLE tbluser' "
    "FROM pg_attribute AS a WHERE a.attrelid = to_regclass('tbluser') AND a.attnum > 0 AND NOT a.attisdropped "
    "AND a.attname <> 'fpassword' AND NOT has_column_privilege(a.attrelid, a.attnum, 'SELECT') HAVING count(*) > 0 "
    "UNION ALL SELECT 2, 'EXECUTE ON FUNCTION ' || p.oid::regprocedure::text FROM pg_proc AS p "
    "WHERE p.pronamespace = n.oid AND p.prokind <> 'p' AND NOT has_function_privilege(p.oid, 'EXECUTE') "
    "UNION ALL SELECT 3, 'USAGE ON SCHEMA api' FROM pg_namespace AS s "
    "WHERE s.nspname = 'api' AND NOT has_schema_privilege(s.oid, 'USAGE') "
    "UNION ALL SELECT 4, 'EXECUTE ON FUNCTION ' || p.oid::regprocedure::text FROM pg_proc AS p "
    "WHERE p.pronamespace = to_regnamespace('api') AND NOT has_function_privilege(p.oid, 'EXECUTE')) AS l "
    "WHERE d.datname = current_database() AND NOT pg_has_role(d.datdba, 'USAGE') ORDER BY l.o, l.what LIMIT 3");

// Every privilege a role holds on the set's schemas and on what they hold, granted to it, to
// PUBLIC or to a role it is a member of (whose rights it may take with SET ROLE, inheriting
// them or not), and the owner's rights on what a role it can become owns; with the owner's
// default rights for what it makes later. Kind, object, privilege, and the role it comes through.
const QString kPrivileges = QStringLiteral(
    "WITH RECURSIVE member_of(oid) AS ("
    "SELECT oid FROM pg_roles WHERE rolname = ? "
    "UNION SELECT m.roleid FROM member_of AS h JOIN pg_auth_members AS m ON m.member = h.oid), "
    "objects(kind, name, acl, owner) AS ("
    "SELECT 'schema', n.nspname::text, coalesce(n.nspacl, acldefault('n', n.nspowner)), n.nspowner "
    "FROM pg_namespace AS n WHERE n.nspname IN ('public', 'api') "
    "UNION ALL SELECT CASE WHEN c.relkind = 'S' THEN 'sequence' ELSE 'table' END, format('%I.%I', n.nspname, c.relname), "
    "coalesce(c.relacl, CASE WHEN c.relkind = 'S' THEN acldefault('s', c.relowner) ELSE acldefault('r', c.relowner) END), c.relowner "
    "FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace "
    "WHERE n.nspname IN ('public', 'api') AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') "
    "UNION ALL SELECT 'column', format('%I.%I.%I', n.nspname, c.relname, a.attname), a.attacl, c.relowner "
    "FROM pg_attribute AS a JOIN pg_class AS c ON c.oid = a.attrelid JOIN pg_namespace AS n ON n.oid = c.relnamespace "
    "WHERE n.nspname IN ('public', 'api') AND a.attnum > 0 AND NOT a.attisdropped AND a.attacl IS NOT NULL "
    "UNION ALL SELECT 'function', format('%I.%I(%s)', n.nspname, p.proname, pg_get_function_identity_arguments(p.oid)), "
    "coalesce(p.proacl, acldefault('f', p.proowner)), p.proowner "
    "FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace WHERE n.nspname IN ('public', 'api') "
    "UNION ALL SELECT 'default for ' || CASE a.defaclobjtype WHEN 'r' THEN 'tables' WHEN 'S' THEN 'sequences' ELSE 'functions' END, "
    "format('%s in %s', pg_get_userbyid(a.defaclrole), coalesce(n.nspname, 'every schema')), a.defaclacl, NULL "
    "FROM pg_default_acl AS a LEFT JOIN pg_namespace AS n ON n.oid = a.defaclnamespace WHERE a.defaclobjtype IN ('r', 'S', 'f')) "
    "SELECT o.kind, o.name, x.privilege_type, CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(x.grantee) END AS through "
    "FROM objects AS o, aclexplode(o.acl) AS x WHERE x.grantee = 0 OR x.grantee IN (SELECT oid FROM member_of) "
    "UNION SELECT o.kind, o.name, 'OWNER', pg_get_userbyid(o.owner) FROM objects AS o WHERE o.owner IN (SELECT oid FROM member_of) "
    "ORDER BY 1, 2, 3, 4");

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

namespace {

// The refusal of `command` to the role of `c`, for `why` ("“%1”" the command); empty for the owner.
QString refusalOfOwnersWork(Connection& c, const QString& command, const QString& why)
{
    const Owner owner = ownerOf(c);
    if (owner.name.isEmpty())
        return {};
    return why.arg(command)
        + QStringLiteral("只有账套数据库的所有者“%1”可以进行；现在连接服务器的数据库用户是“%2”。"
                         "请用数据库用户“%1”登陆此账套后再做（在登陆窗口的“服务器”中把数据库用户改为“%1”）。")
              .arg(owner.name, owner.current);
}

} // namespace

QString ownerRefusal(Connection& c, const QString& command)
{
    return refusalOfOwnersWork(c, command, QStringLiteral("“%1”会改变账套的结构，"));
}

bool mayCall(Connection& c, const QString& function)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace "
                                   "WHERE n.nspname = 'api' AND p.proname = ? AND has_schema_privilege(n.oid, 'USAGE') "
                                   "AND has_function_privilege(p.oid, 'EXECUTE')"),
                    {function})
               .toInt()
           > 0;
}

QString ownersWorkRefusal(Connection& c, const QString& command)
{
    return refusalOfOwnersWork(c, command, QStringLiteral("“%1”是服务器上账套的管理工作，"));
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
    // The roles the log-in's role is, or can become through any chain of membership, whether
    // or not the chain passes on their rights: a member may take any of them with SET ROLE. Of
    // those that would be refused themselves, the one that weighs most, by the shortest chain.
    return {QStringLiteral(
                "WITH RECURSIVE reach(oid, path) AS (SELECT oid, ARRAY[]::name[] FROM pg_roles WHERE rolname = current_user "
                "UNION ALL SELECT m.roleid, r.path || g.rolname FROM reach AS r JOIN pg_auth_members AS m ON m.member = r.oid "
                "JOIN pg_roles AS g ON g.oid = m.roleid WHERE cardinality(r.path) < 64) "
                "SELECT current_user, current_database(), x.kind, x.rolname, array_to_string(x.path, ' → '), x.path[1], "
                // The server's roles the owner's functions need and the owner lacks: for the owner's
                // log-in, those that end a clerk's session holding the writers' turn past its bound;
                // for a clerk's, the one without which the functions cannot read the session's
                // challenge and so take no proof (the functions' owner's, where the set has them).
                "(SELECT array_to_string(array_agg(g ORDER BY g DESC), ', ') FROM unnest(CASE WHEN o.own "
                "THEN ARRAY['pg_signal_backend', 'pg_read_all_stats'] ELSE ARRAY['pg_read_all_stats'] END) AS g "
                "WHERE NOT pg_has_role(o.keeper, g, 'USAGE')), pg_get_userbyid(o.keeper), CASE WHEN o.own THEN 1 ELSE 0 END, "
                // The administrator's bounds on what the clerks keep on the server's disk that the
                // set's database lacks (clerks-bounds.sql); read for the owner only.
                "(SELECT concat_ws(', ', CASE WHEN EXISTS (SELECT 1 FROM pg_proc AS p, "
                "aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) AS x "
                "WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname IN ('lo_creat', 'lo_create', 'lo_from_bytea', 'lo_import') "
                "AND x.grantee = 0) THEN 'lo_from_bytea' END, "
                "CASE WHEN NOT EXISTS (SELECT 1 FROM pg_event_trigger AS e WHERE e.evtevent = 'ddl_command_start' "
                "AND e.evtenabled <> 'D' AND e.evttags IS NULL "
                "AND e.evtfoid = to_regprocedure('pg_catalog.pelvan_bound_clerks()')) THEN 'pelvan_bound_clerks' END) "
                "FROM pg_database AS d WHERE d.datname = current_database() AND pg_has_role(d.datdba, 'USAGE')) "
                "FROM (SELECT pg_has_role(d.datdba, 'USAGE') AS own, CASE WHEN pg_has_role(d.datdba, 'USAGE') THEN d.datdba "
                "ELSE (SELECT p.proowner FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace "
                "WHERE n.nspname = 'api' AND p.proname = 'log_in' ORDER BY p.oid LIMIT 1) END AS keeper "
                "FROM pg_database AS d WHERE d.datname = current_database()) AS o LEFT JOIN LATERAL ("
                "SELECT CASE WHEN g.rolsuper THEN 1 WHEN g.rolcreaterole THEN 2 ELSE 3 END AS kind, g.rolname, r.path "
                "FROM reach AS r JOIN pg_roles AS g ON g.oid = r.oid WHERE g.rolsuper OR g.rolcreaterole "
                "OR g.rolname IN ('pg_read_server_files', 'pg_write_server_files', 'pg_execute_server_program') "
                "ORDER BY 1, cardinality(r.path) LIMIT 1) AS x ON true"),
            {}};
}

namespace {

enum RefusedKind { Superuser = 1, MakesRoles = 2, ServerFiles = 3 };

// Why the role `user` is refused, where it is the refused role itself.
QString ownRefusal(int kind, const QString& user, const QString& fileRole)
{
    switch (kind) {
    case Superuser:
        return QStringLiteral("数据库用户“%1”是数据库服务器的超级用户，本程序不以超级用户登陆账套：超级用户越过服务器的一切权限检查，"
                              "一次误操作就可能损坏服务器上所有的数据库。\n").arg(user);
    case MakesRoles:
        return QStringLiteral("数据库用户“%1”可以建立和修改数据库角色（CREATEROLE），本程序不以这样的用户登陆账套："
                              "它能把别的角色（例如账套所有者的角色）授予自己，越过账套的权限。"
                              "请数据库管理员收回这项权限（ALTER ROLE %1 NOCREATEROLE），或改用下面的普通用户。\n").arg(user);
    default:
        return QStringLiteral("数据库用户“%1”属于服务器的角色 %2，本程序不以这样的用户登陆账套："
                              "它能以数据库服务器的系统用户读写服务器上的文件或运行程序。"
                              "请数据库管理员把它移出这个角色（REVOKE %2 FROM %1），或改用下面的普通用户。\n").arg(user, fileRole);
    }
}

// The same where the role can become the refused role `group` through the chain `path` (the
// roles it is a member of, each in the next, from `first` to `group`).
QString memberRefusal(int kind, const QString& user, const QString& group, const QString& path, const QString& first)
{
    const QString chain = QStringLiteral("%1 → %2").arg(user, path);
    const QString fix = QStringLiteral("请数据库管理员把它移出角色“%1”（REVOKE %1 FROM %2），或改用下面的普通用户。\n").arg(first, user);
    switch (kind) {
    case Superuser:
        return QStringLiteral("数据库用户“%1”经由角色“%2”可以成为数据库服务器的超级用户“%3”（%4，用 SET ROLE），本程序不以这样的用户登陆账套："
                              "超级用户越过服务器的一切权限检查，一次误操作就可能损坏服务器上所有的数据库。")
                   .arg(user, first, group, chain) + fix;
    case MakesRoles:
        return QStringLiteral("数据库用户“%1”经由角色“%2”可以成为能建立和修改数据库角色（CREATEROLE）的“%3”（%4，用 SET ROLE），"
                              "本程序不以这样的用户登陆账套：它能把别的角色（例如账套所有者的角色）授予自己，越过账套的权限。")
                   .arg(user, first, group, chain) + fix;
    default:
        return QStringLiteral("数据库用户“%1”属于服务器的角色 %2，本程序不以这样的用户登陆账套："
                              "它能以数据库服务器的系统用户读写服务器上的文件或运行程序。它经由角色“%3”属于这个角色（%4）。")
                   .arg(user, group, first, chain) + fix;
    }
}

// Why the log-in is refused while the owner `owner` (of the set's database, or of its functions)
// lacks `lacking`, the server's roles (comma between) that the set's functions need: at the
// owner's log-in (`own`) to end a clerk's session that holds the writers' turn past its bound, at
// a clerk's to read the session's challenge that the proof of the password answers; empty where
// it lacks none.
QString ownerGrantsRefusal(const QString& owner, const QString& lacking, bool own)
{
    if (lacking.isEmpty())
        return {};
    const QString why = own ? QStringLiteral("没有它们，账套的函数不能结束占着写入次序不放的会话"
                                             "（例如有人用 psql 取得写入次序后一直不提交），一个这样的会话就能让所有职员的保存都等待直至失败。")
                            : QStringLiteral("没有它，账套的函数读不到职员会话的开始时间，无法核对操作员的密码，职员谁也登陆不了"
                                             "（这与密码是否正确无关）。");
    return QStringLiteral("账套数据库的所有者“%1”还没有数据库服务器的角色 %2。%3"
                          "请数据库管理员以超级用户执行一次：GRANT pg_signal_backend, pg_read_all_stats TO %1; 然后再登陆。")
        .arg(owner, lacking, why);
}

// Why the owner may not log in while the set's database lacks `missing`, the administrator's
// bounds on what the clerks keep on the server's disk (comma between); empty where it lacks none.
QString clerksBoundsRefusal(const QString& database, const QString& missing)
{
    if (missing.isEmpty())
        return {};
    return QStringLiteral("账套的数据库“%1”还没有限制职员占用服务器磁盘的设置（缺少：%2）。没有它们，任何知道职员数据库密码的人"
                          "都能用 psql 建立大对象或临时表，把服务器的磁盘写满，而不必登陆账套。"
                          "请数据库管理员以超级用户在这个数据库中执行一次本程序所附的 clerks-bounds.sql"
                          "（psql -d %1 -f /usr/share/doc/pelvan/clerks-bounds.sql，在 template1 中也执行一次，以后新建的数据库就都有了），"
                          "然后再登陆。")
        .arg(database, missing);
}

} // namespace

QString loginRefusalFrom(const Recordset& role)
{
    const QVariantList row = role.rows().value(0);
    if (row.isEmpty())
        return {};
    if (row.at(2).isNull()) {
        const QString grants = ownerGrantsRefusal(row.at(7).toString(), row.at(6).toString(), row.at(8).toInt() == 1);
        const QString bounds = clerksBoundsRefusal(row.at(1).toString(), row.at(9).toString());
        QStringList refusals;
        for (const QString& refusal : {grants, bounds})
            if (!refusal.isEmpty())
                refusals << refusal;
        return refusals.join(QLatin1Char('\n'));
    }
    const QString user = row.at(0).toString();
    const QString database = row.at(1).toString();
    const int kind = row.at(2).toInt();
    const QString group = row.at(3).toString();
    const QString path = row.at(4).toString();
    const QString why = path.isEmpty() ? ownRefusal(kind, user, group) : memberRefusal(kind, user, group, path, row.at(5).toString());
    return why + QStringLiteral("请数据库管理员为账套建立两个普通的数据库用户，再用其中之一登陆：\n"
                                "· 账套数据库的所有者“%1_owner”，用于新建、恢复、压缩、结转和升级账套"
                                "（createuser --pwprompt --createdb %1_owner；已有的账套由数据库管理员转给它：createdb -O %1_owner %1_new，"
                                "再 pg_dump --no-owner %1 | psql -U %1_owner %1_new）；\n"
                                "· 职员日常使用的“%2”（createuser --pwprompt %2），所有者登陆一次后即可使用。")
                     .arg(database, clerkRole(database));
}

QString rightsRefusal(Connection& c)
{
    if (!c.isServer())
        return {};
    const QList<QVariantList> lacking = c.query(kOwnRightsLacking).rows();
    if (lacking.isEmpty())
        return {};
    QStringList rights;
    for (const QVariantList& row : lacking)
        rights << row.at(2).toString();
    const qint64 all = lacking.first().at(3).toLongLong();
    const QString owner = lacking.first().at(0).toString();
    return QStringLiteral("数据库用户“%1”缺少职员使用账套所需的权限：%2%3。这些权限由账套数据库的所有者“%4”登陆时给予："
                          "请用数据库用户“%4”登陆此账套一次（在登陆窗口的“服务器”中把数据库用户改为“%4”），然后再用“%1”登陆。")
        .arg(lacking.first().at(1).toString(), rights.join(QStringLiteral("；")),
             all > rights.size() ? QStringLiteral("等 %1 项").arg(all) : QString(), owner);
}

namespace {

// The clerks' views that keep what goods cost, made anew where the set has the functions that
// make them.
QString keepingCostFromClerks()
{
    return QStringLiteral("DO $$BEGIN IF to_regprocedure('api.keep_cost_from_clerks()') IS NOT NULL THEN "
                          "PERFORM api.keep_cost_from_clerks(); END IF; END$$");
}

} // namespace

QString clerkRole(const QString& database)
{
    return database + QStringLiteral("_clerk");
}

void letClerksIn(Connection& c)
{
    if (c.isServer())
        letClerksIn(c, c.query(kClerksRightsDiffer));
}

Connection::Statement privilegesRead(const QString& role)
{
    return {kPrivileges, {role}};
}

Connection::Statement clerksRightsRead()
{
    return {kClerksRightsDiffer, {}};
}

void letClerksIn(Connection& c, const Recordset& differing)
{
    const QVariantList row = differing.rows().value(0);
    const QString clerks = row.value(0).toString();
    if (clerks.isEmpty())
        return;
    // Taking every right on the tables away takes the columns' too. Tables and functions the
    // owner makes later (a new class, an upgrade, a restore) reach the clerks by the owner's
    // default rights; a column added to a table is covered by the table's, but for the users'
    // table, whose new column the next log-in grants.
    const QString role = Connection::quoteName(clerks);
    QStringList statements;
    if (row.value(1).toInt() == 1)
        statements << QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role);
    if (row.value(2).toInt() == 1)
        statements << QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC, %1").arg(role);
    statements << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(role)
               << QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1").arg(role)
               << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role)
               << QStringLiteral("REVOKE SELECT ON tbluser FROM %1").arg(role)
               << QStringLiteral("GRANT SELECT (%2) ON tbluser TO %1").arg(role, row.value(3).toString())
               << QStringLiteral("DO $$BEGIN IF to_regclass('tblwritekey') IS NOT NULL THEN REVOKE ALL ON tblwritekey FROM %1; "
                                 "END IF; END$$").arg(role)
               << QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO %1").arg(role);
    for (const char* rights : {"REVOKE ALL ON TABLES FROM", "REVOKE ALL ON SEQUENCES FROM", "GRANT SELECT ON TABLES TO",
                               "GRANT EXECUTE ON FUNCTIONS TO"})
        statements << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public %1 %2").arg(QString::fromLatin1(rights), role);
    // The program's functions, where the set has them (ApiSchema), installed anew with the set.
    statements << QStringLiteral("DO $$BEGIN IF to_regnamespace('api') IS NOT NULL THEN GRANT USAGE ON SCHEMA api TO %1; "
                                 "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA api TO %1; END IF; END$$").arg(role)
               << keepingCostFromClerks();
    Transaction tx(c);
    c.executeScript(statements.join(QStringLiteral("; ")));
    tx.commit();
}

QByteArray readingPath()
{
    // Not the owner's, who reads and writes the tables themselves; nor a superuser's.
    return QByteArrayLiteral(
        "set_config('search_path', CASE WHEN EXISTS (SELECT 1 FROM pg_namespace AS k JOIN pg_database AS d "
        "ON d.datname = current_database() WHERE k.nspname = current_database() || '_clerk' "
        "AND has_schema_privilege(k.oid, 'USAGE') AND NOT pg_has_role(d.datdba, 'USAGE')) "
        "THEN quote_ident(current_database() || '_clerk') || ', public' ELSE 'public' END, false)");
}

void dropCostMask(Connection& c)
{
    if (c.isServer())
        c.executeScript(QStringLiteral("DO $$BEGIN IF to_regprocedure('api.drop_cost_mask()') IS NOT NULL THEN "
                                       "PERFORM api.drop_cost_mask(); END IF; END$$"));
}

void keepCostFromClerks(Connection& c)
{
    if (c.isServer())
        c.executeScript(keepingCostFromClerks());
}

} // namespace db::ServerRoles
