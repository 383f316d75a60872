// Who may do what in a server set: a superuser, or a role that can take another's rights or
// the server's, is not let in; settings of the roles do not change what the program does; the
// clerks' role reads the set and calls the program's functions, nothing more, and only the
// owner of the set's database changes the set's structure.
#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/CarryForward.h"
#include "app/accountset/DatabaseCopy.h"
#include "app/login/AccountSetCreator.h"
#include "app/login/LoginCheck.h"
#include "app/users/UserAdmin.h"
#include "basedata/ClassSetup.h"
#include "basedata/Refusal.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/db/SetName.h"
#include "tests/app/ClerkBill.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerTool.h"
#include "tests/support/SetClerks.h"
#include "tests/support/UniqueName.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

using db::SetName::withRole;

class ServerRolesTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "roles are the server's";
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
        ASSERT_TRUE(UserAdmin::changePassword(db(), adminId(), QString(), adminPassword));
    }

    int adminId() { return adminIdIn(db()); }
    static int adminIdIn(db::Connection& c)
    {
        return c.scalar(QStringLiteral("SELECT fuserid FROM tblUser WHERE fusertype = 1 ORDER BY fuserid")).toInt();
    }

    void TearDown() override
    {
        for (const QString& name : std::as_const(emptyDatabases))
            testing_support::dropServerSet(name);
        AccountSetFixture::TearDown();
    }

    LoginCheck::Outcome login(const QString& set) const
    {
        return login(set, QStringLiteral("管理员"), adminPassword);
    }

    static LoginCheck::Outcome login(const QString& set, const QString& user, const QString& password)
    {
        return LoginCheck::run(set, user, password, Session(), QDate(2024, 5, 20));
    }

    // A new empty database owned by the sets' owner, as the server's administrator makes one for
    // a new company; its URI as the owner.
    QString emptyDatabase()
    {
        const QString uri = databaseToMake();
        testing_support::serverAdministrator().executeScript(
            QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(db::SetName::databaseOf(uri), testing_support::ownerRole()));
        return uri;
    }

    // The URI as the owner of a database no one has made yet, dropped with the test if it is made.
    QString databaseToMake()
    {
        const QString name = testing_support::uniqueName(QStringLiteral("e"));
        emptyDatabases << name;
        return db::SetName::withDatabase(setPath(), name);
    }

    // What the clerks are told when they try `command`.
    QString ownerNeeded(const QString& command) const
    {
        return QStringLiteral("“%1”会改变账套的结构，只有账套数据库的所有者“%2”可以进行；现在连接服务器的数据库用户是“%3”。")
            .arg(command, testing_support::ownerRole(), clerks->name());
    }

    static void serverAdmin(const QString& sql) { testing_support::serverAdministrator().executeScript(sql); }

    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

    // Whether a clerk's log-in was refused saying the clerks' role lacks just `right`, which the
    // owner's log-in gives.
    testing::AssertionResult toldLacking(const LoginCheck::Outcome& out, const QString& right) const
    {
        const QString told = QStringLiteral("数据库用户“%1”缺少职员使用账套所需的权限：%2。这些权限由账套数据库的所有者“%3”登陆时给予")
                                 .arg(clerks->name(), right, testing_support::ownerRole());
        if (!out.ok && out.message.startsWith(told))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << out.message.toStdString();
    }

    const QString adminPassword = QStringLiteral("pw");
    std::unique_ptr<testing_support::SetClerks> clerks;
    QStringList emptyDatabases;
};

TEST_F(ServerRolesTest, ASuperuserIsRefusedAtLogInAndToldWhichRolesToMakeInstead)
{
    const QString database = db::SetName::databaseOf(setPath());
    const LoginCheck::Outcome super = login(withRole(setPath(), QStringLiteral("postgres")));
    EXPECT_FALSE(super.ok);
    EXPECT_TRUE(super.message.startsWith(QStringLiteral("数据库用户“postgres”是数据库服务器的超级用户，本程序不以超级用户登陆账套")))
        << super.message.toStdString();
    for (const QString& role : {QString(database + QStringLiteral("_owner")), QString(database + QStringLiteral("_clerk"))})
        EXPECT_TRUE(super.message.contains(role)) << role.toStdString();

    for (const QString& set : {setPath(), clerks->set()}) {
        const LoginCheck::Outcome out = login(set);
        EXPECT_TRUE(out.ok) << set.toStdString() << ": " << out.message.toStdString();
    }
}

// Each of these can reach the owner's rights, or the server's own files, from a clerk's log-in.
TEST_F(ServerRolesTest, RolesThatCanTakeOtherRightsAreRefusedAtLogInSayingWhy)
{
    testing_support::ServerRole between;
    serverAdmin(QStringLiteral("ALTER ROLE %1 NOLOGIN NOINHERIT; GRANT pg_execute_server_program TO %1").arg(between.name()));
    struct Case {
        QString grant;   // %1: the role
        QString told;    // %1: the role
    };
    const QList<Case> cases = {
        {QStringLiteral("ALTER ROLE %1 CREATEROLE"), QStringLiteral("数据库用户“%1”可以建立和修改数据库角色（CREATEROLE），本程序不以这样的用户登陆账套")},
        {QStringLiteral("GRANT pg_read_server_files TO %1"),
         QStringLiteral("数据库用户“%1”属于服务器的角色 pg_read_server_files，本程序不以这样的用户登陆账套")},
        {QStringLiteral("GRANT pg_write_server_files TO %1"),
         QStringLiteral("数据库用户“%1”属于服务器的角色 pg_write_server_files，本程序不以这样的用户登陆账套")},
        {QStringLiteral("GRANT %2 TO %1"), QStringLiteral("数据库用户“%1”属于服务器的角色 pg_execute_server_program，本程序不以这样的用户登陆账套")},
    };
    for (const Case& c : cases) {
        testing_support::ServerRole role;
        role.letInto(setPath());
        serverAdmin(c.grant.arg(role.name(), between.name()));
        const LoginCheck::Outcome out = login(role.uriFor(setPath()));
        EXPECT_FALSE(out.ok) << c.grant.toStdString();
        EXPECT_TRUE(out.message.startsWith(c.told.arg(role.name()))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(db::ServerRoles::clerkRole(db::SetName::databaseOf(setPath())))) << out.message.toStdString();
    }
    const LoginCheck::Outcome clerk = login(clerks->set());
    EXPECT_TRUE(clerk.ok) << clerk.message.toStdString();
}

// A role that can become a refused role through a chain of membership, passing its rights on
// or not, through roles that cannot log in: it could take that role's powers with SET ROLE, so
// it is refused too, naming the role it can become and the role it is a member of.
TEST_F(ServerRolesTest, RolesThatCanBecomeARefusedRoleThroughMembershipAreRefusedNamingTheWay)
{
    testing_support::ServerRole makesRoles, superuser, between;
    serverAdmin(QStringLiteral("ALTER ROLE %1 NOLOGIN CREATEROLE; ALTER ROLE %2 NOLOGIN SUPERUSER; ALTER ROLE %3 NOLOGIN NOINHERIT; "
                               "GRANT %2 TO %3")
                    .arg(makesRoles.name(), superuser.name(), between.name()));
    struct Case {
        const char* how;
        QString grant;   // %1: the role logging in, %2: the role it is made a member of
        QString first;   // that role
        QString told;    // %1: the role logging in
    };
    const QString canMakeRoles =
        QStringLiteral("数据库用户“%1”经由角色“%2”可以成为能建立和修改数据库角色（CREATEROLE）的“%2”（%1 → %2，用 SET ROLE）")
            .arg(QStringLiteral("%1"), makesRoles.name());
    const QString canBeSuper = QStringLiteral("数据库用户“%1”经由角色“%2”可以成为数据库服务器的超级用户“%3”（%1 → %4，用 SET ROLE）");
    const QList<Case> cases = {
        {"inheriting member", QStringLiteral("GRANT %2 TO %1"), makesRoles.name(), canMakeRoles},
        {"member that does not inherit", QStringLiteral("ALTER ROLE %1 NOINHERIT; GRANT %2 TO %1"), makesRoles.name(), canMakeRoles},
        {"member of a superuser", QStringLiteral("GRANT %2 TO %1"), superuser.name(),
         canBeSuper.arg(QStringLiteral("%1"), superuser.name(), superuser.name(), superuser.name())},
        {"member of a member of a superuser", QStringLiteral("GRANT %2 TO %1"), between.name(),
         canBeSuper.arg(QStringLiteral("%1"), between.name(), superuser.name(), between.name() + QStringLiteral(" → ") + superuser.name())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        testing_support::ServerRole role;
        role.letInto(setPath());
        serverAdmin(c.grant.arg(role.name(), c.first));
        const LoginCheck::Outcome out = login(role.uriFor(setPath()));
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(c.told.arg(role.name()))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(QStringLiteral("REVOKE %1 FROM %2").arg(c.first, role.name()))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(db::ServerRoles::clerkRole(db::SetName::databaseOf(setPath())))) << out.message.toStdString();
    }
    const LoginCheck::Outcome clerk = login(clerks->set());
    EXPECT_TRUE(clerk.ok) << clerk.message.toStdString();
}

// The owner of the set's database logs in only with the two server roles by which the set's
// functions end a session that holds the writers' turn past its bound; the refusal names those
// it lacks and the statement that gives them. The clerks are not asked for them.
TEST_F(ServerRolesTest, TheOwnerLogsInOnlyWithTheRolesThatEndAStalledWriterAndIsToldTheGrant)
{
    testing_support::ServerRole owner;
    owner.letInto(setPath());
    const QString database = db::Connection::quoteName(db::SetName::databaseOf(setPath()));
    serverAdmin(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, owner.name()));
    const QString told = QStringLiteral("账套数据库的所有者“%1”还没有数据库服务器的角色 %2。");
    const QString grant = QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1;").arg(owner.name());
    const struct {
        const char* given;   // granted to the owner before the log-in
        QString lacking;
    } cases[] = {
        {"", QStringLiteral("pg_signal_backend, pg_read_all_stats")},
        {"pg_signal_backend", QStringLiteral("pg_read_all_stats")},
        {"pg_read_all_stats", QStringLiteral("pg_signal_backend")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.given);
        serverAdmin(QStringLiteral("REVOKE pg_signal_backend, pg_read_all_stats FROM %1").arg(owner.name()));
        if (*k.given)
            serverAdmin(QStringLiteral("GRANT %1 TO %2").arg(QLatin1String(k.given), owner.name()));
        const LoginCheck::Outcome out = login(owner.uriFor(setPath()));
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(told.arg(owner.name(), k.lacking))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(grant)) << out.message.toStdString();
        // A clerk's log-in is not the owner's.
        EXPECT_TRUE(login(clerks->set()).ok);
    }
    serverAdmin(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1").arg(owner.name()));
    const db::ConnectionPtr granted = db::Connection::open(owner.uriFor(setPath()));
    ASSERT_TRUE(granted);
    EXPECT_EQ(db::ServerRoles::loginRefusal(*granted), QString());
    serverAdmin(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, testing_support::ownerRole()));
}

// The set's functions read the challenge of a clerk's session, which the proof of the password
// answers, with their owner's rights: where it lacks pg_read_all_stats, a clerk's log-in names
// that grant rather than calling the password wrong. pg_signal_backend alone is the owner's
// log-in's concern, not the clerk's.
TEST_F(ServerRolesTest, AClerksLogInNamesTheGrantWithoutWhichThePasswordCannotBeChecked)
{
    testing_support::ServerRole keeper;
    const db::ConnectionPtr administered = db::Connection::open(withRole(setPath(), QStringLiteral("postgres")));
    ASSERT_TRUE(administered);
    const QString function = QStringLiteral("api.log_in(integer, bytea)");
    const QString owner = db().scalar(QStringLiteral("SELECT pg_get_userbyid(proowner) FROM pg_proc WHERE oid = CAST(? AS regprocedure)"),
                                      {function}).toString();
    administered->executeScript(QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(function, keeper.name()));
    const LoginCheck::Outcome lacking = login(clerks->set());
    serverAdmin(QStringLiteral("GRANT pg_read_all_stats TO %1").arg(keeper.name()));
    const db::ConnectionPtr granted = db::Connection::open(clerks->set());
    const QString refusal = granted ? db::ServerRoles::loginRefusal(*granted) : QStringLiteral("not opened");
    administered->executeScript(QStringLiteral("ALTER FUNCTION %1 OWNER TO %2").arg(function, owner));
    EXPECT_FALSE(lacking.ok);
    EXPECT_TRUE(lacking.message.startsWith(QStringLiteral("账套数据库的所有者“%1”还没有数据库服务器的角色 pg_read_all_stats。").arg(keeper.name())))
        << lacking.message.toStdString();
    EXPECT_TRUE(lacking.message.contains(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1;").arg(keeper.name())))
        << lacking.message.toStdString();
    EXPECT_EQ(refusal, QString());
    EXPECT_TRUE(login(clerks->set()).ok);
}

// Every role may set its own defaults: a clerk of the shared clerks' role names, for every session
// of it, a library the server lacks; the clerks' programs still log in, as each of their sessions
// names its own (none). A setting no session can start with, one only the administrator can
// make, is told as such, with the repair.
TEST_F(ServerRolesTest, OneClerksSettingOfTheSharedRoleLocksNoClerkOut)
{
    {
        const db::ConnectionPtr psql = db::Connection::open(clerks->set());
        ASSERT_TRUE(psql);
        psql->executeScript(QStringLiteral("ALTER ROLE CURRENT_USER SET local_preload_libraries = 'nope'"));
    }
    // Each log-in opens its connections afresh, as a program started anew does.
    db::SharedConnections::closeAll();
    const LoginCheck::Outcome out = login(clerks->set());
    EXPECT_TRUE(out.ok) << out.message.toStdString();
    serverAdmin(QStringLiteral("ALTER ROLE %1 RESET local_preload_libraries; ALTER ROLE %1 SET session_preload_libraries = 'nope'")
                    .arg(clerks->name()));
    db::SharedConnections::closeAll();
    const LoginCheck::Outcome broken = login(clerks->set());
    serverAdmin(QStringLiteral("ALTER ROLE %1 RESET session_preload_libraries").arg(clerks->name()));
    EXPECT_FALSE(broken.ok);
    for (const QString& told : {QStringLiteral("开始会话时结束了它"), QStringLiteral("ALTER ROLE \"%1\" RESET 设置名").arg(clerks->name()),
                                QStringLiteral("GRANT \"%1\" TO 职员名").arg(clerks->name()), QStringLiteral("could not access file")})
        EXPECT_TRUE(broken.message.contains(told)) << broken.message.toStdString();
    db::SharedConnections::closeAll();
    EXPECT_TRUE(login(clerks->set()).ok);
}

// The owner's log-in is refused while the set's database lacks either of the administrator's
// bounds on what the clerks keep on the server's disk, naming it and the script that sets it;
// the clerks' log-ins are not.
TEST_F(ServerRolesTest, TheOwnerIsRefusedWhileTheClerksMayFillTheServersDisk)
{
    const db::ConnectionPtr administrator = db::Connection::open(withRole(setPath(), QStringLiteral("postgres")));
    ASSERT_TRUE(administrator);
    const QString database = db::SetName::databaseOf(setPath());
    const QString told = QStringLiteral("账套的数据库“%1”还没有限制职员占用服务器磁盘的设置（缺少：%2）。");
    const QString script = QStringLiteral("psql -d %1 -f /usr/share/doc/pelvan/clerks-bounds.sql").arg(database);
    const struct {
        const char* loosen;
        const char* tighten;
        QString lacking;
    } cases[] = {
        {"GRANT EXECUTE ON FUNCTION lo_from_bytea(oid, bytea) TO PUBLIC", "REVOKE EXECUTE ON FUNCTION lo_from_bytea(oid, bytea) FROM PUBLIC",
         QStringLiteral("lo_from_bytea")},
        {"GRANT EXECUTE ON FUNCTION lo_creat(integer) TO PUBLIC", "REVOKE EXECUTE ON FUNCTION lo_creat(integer) FROM PUBLIC",
         QStringLiteral("lo_from_bytea")},
        {"ALTER EVENT TRIGGER pelvan_bound_clerks DISABLE", "ALTER EVENT TRIGGER pelvan_bound_clerks ENABLE",
         QStringLiteral("pelvan_bound_clerks")},
        {"GRANT EXECUTE ON FUNCTION lo_create(oid) TO PUBLIC; ALTER EVENT TRIGGER pelvan_bound_clerks DISABLE",
         "REVOKE EXECUTE ON FUNCTION lo_create(oid) FROM PUBLIC; ALTER EVENT TRIGGER pelvan_bound_clerks ENABLE",
         QStringLiteral("lo_from_bytea, pelvan_bound_clerks")},
    };
    ASSERT_TRUE(login(setPath()).ok);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.loosen);
        administrator->executeScript(QString::fromLatin1(k.loosen));
        const LoginCheck::Outcome out = login(setPath());
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(told.arg(database, k.lacking))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(script)) << out.message.toStdString();
        EXPECT_TRUE(login(clerks->set()).ok);
        administrator->executeScript(QString::fromLatin1(k.tighten));
        EXPECT_TRUE(login(setPath()).ok);
    }
}

// A clerk's role set to read only, to an empty search path, or to another date style and time
// zone: the program's sessions still log in, save, and read their dates back.
TEST_F(ServerRolesTest, TheRolesOwnSettingsChangeNothingTheProgramDoes)
{
    serverAdmin(QStringLiteral("ALTER ROLE %1 SET default_transaction_read_only = on; ALTER ROLE %1 SET search_path = ''; "
                               "ALTER ROLE %1 SET DateStyle = 'SQL, DMY'; ALTER ROLE %1 SET TimeZone = 'Pacific/Kiritimati'; "
                               "ALTER ROLE %1 SET default_transaction_isolation = 'serializable'")
                    .arg(clerks->name()));
    const LoginCheck::Outcome out = login(clerks->set());
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    ASSERT_TRUE(asClerk);
    const SaveResult saved = clerkbill::save(*asClerk);
    ASSERT_TRUE(saved.saved()) << saved.refusal->text.toStdString();
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT fdate FROM icstockbill WHERE finterid = ?"), {saved.billId}).toDate(),
              QDate(2024, 5, 14));
}

// The owner drops the set's schema and makes it anew, then loads a plain dump of the set into
// it: every table and its rights are back, but the new schema lets no other role use it. A
// clerk is told which right is missing and that the owner's log-in gives it; the owner's next
// log-in does, and the clerks work again.
TEST_F(ServerRolesTest, ASchemaMadeAnewIsOpenedToTheClerksByTheOwnersLogIn)
{
    const qint64 before = bills();
    ASSERT_GT(before, 0);
    const QTemporaryDir dir;
    const QString dump = QDir(dir.path()).filePath(QStringLiteral("set.sql"));
    ASSERT_EQ(testing_support::serverTool(QStringLiteral("pg_dump"), {QStringLiteral("-f"), dump, QStringLiteral("-d"), setPath()}), "");
    db().executeScript(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    ASSERT_EQ(testing_support::serverTool(QStringLiteral("psql"), {QStringLiteral("-q"), QStringLiteral("-f"), dump, QStringLiteral("-d"), setPath()}), "");

    EXPECT_TRUE(toldLacking(login(clerks->set()), QStringLiteral("USAGE ON SCHEMA public")));

    ASSERT_TRUE(login(setPath()).ok);
    const LoginCheck::Outcome later = login(clerks->set());
    ASSERT_TRUE(later.ok) << later.message.toStdString();
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), before);
}

// A clerk's role whose rights on a table were taken away by hand is told which, and that the
// owner's log-in gives them; it does.
TEST_F(ServerRolesTest, AClerkLackingARightOnATableIsToldWhichAndTheOwnersLogInGivesIt)
{
    db().executeScript(QStringLiteral("REVOKE ALL ON tblUser FROM %1").arg(clerks->name()));
    EXPECT_TRUE(toldLacking(login(clerks->set()), QStringLiteral("SELECT (fuserid, fusername, fusertype) ON TABLE tbluser")));
    ASSERT_TRUE(login(setPath()).ok);
    const LoginCheck::Outcome later = login(clerks->set());
    EXPECT_TRUE(later.ok) << later.message.toStdString();
}

// Rights an earlier program gave the clerks (writing every table, the sequences, and the same
// for what the owner makes later), and more given by hand, go at the owner's next log-in. The
// clerks' role then holds, and a clerk's own role through it, reading the set but the password
// verifiers, the use of the schemas and calling the functions; nothing is left to change.
TEST_F(ServerRolesTest, TheOwnersLogInLeavesTheClerksReadingAndCallingOnly)
{
    db().executeScript(QStringLiteral(
        "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1; "
        "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1; "
        "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1; "
        "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1; "
        "GRANT TRUNCATE, REFERENCES, TRIGGER ON icstockbill TO %1; GRANT UPDATE (fpassword) ON tbluser TO %1")
                           .arg(db::Connection::quoteName(clerks->name())));
    const auto privileges = [this](const QString& role) {
        const db::Connection::Statement read = db::ServerRoles::privilegesRead(role);
        return db().query(read.sql, read.params).rows();
    };
    const auto holds = [&](const QString& role, const QString& privilege) {
        const QList<QVariantList> rows = privileges(role);
        return std::any_of(rows.cbegin(), rows.cend(), [&](const QVariantList& row) { return row.at(2).toString() == privilege; });
    };
    ASSERT_TRUE(holds(clerks->name(), QStringLiteral("INSERT")));
    ASSERT_TRUE(holds(clerks->name(), QStringLiteral("TRUNCATE")));

    ASSERT_TRUE(login(setPath()).ok);
    EXPECT_EQ(db().query(db::ServerRoles::clerksRightsRead().sql).recordCount(), 0);
    db().executeScript(QStringLiteral("CREATE TABLE tbllater (f integer); CREATE SEQUENCE seq_later"));
    testing_support::ServerRole own;
    serverAdmin(QStringLiteral("GRANT %1 TO %2").arg(db::Connection::quoteName(clerks->name()), own.name()));

    // The tables and views that show what goods cost are read through the views of the clerks'
    // own schema, of the tables only the other columns.
    QStringList tables;
    for (const QVariantList& row : db().query(QStringLiteral(
             "SELECT 'public.' || relname FROM pg_class WHERE relnamespace = 'public'::regnamespace "
             "AND relkind IN ('r', 'p', 'v', 'm', 'f') AND relname NOT IN ('tbluser', 'tblwritekey') "
             "AND relname NOT IN (SELECT relname FROM pg_class WHERE relnamespace = to_regnamespace(quote_ident(current_database() || '_clerk'))) "
             "ORDER BY 1")).rows())
        tables << row.at(0).toString();
    ASSERT_TRUE(tables.contains(QStringLiteral("public.tbllater")));
    ASSERT_FALSE(tables.contains(QStringLiteral("public.icstockbillentry")));
    ASSERT_FALSE(tables.contains(QStringLiteral("public.vgoodsinoutdetail")));
    const QStringList costs{QStringLiteral("public.icstockbillentry.fprice"), QStringLiteral("public.icstockbillentry.famount"),
                            QStringLiteral("public.tbltimestock.famount"), QStringLiteral("public.tblstockbal.fprice"),
                            QStringLiteral("public.tblstockbal.famount"), QStringLiteral("public.tblstockbal.famounttax"),
                            QStringLiteral("public.tblfifolayer.famount"), QStringLiteral("public.tblininfo.famount"),
                            QStringLiteral("public.tblininfo.fprice"), QStringLiteral("public.tbloutinfo.famount")};
    for (const QString& role : {clerks->name(), own.name()}) {
        SCOPED_TRACE(role.toStdString());
        QStringList read, schemas, columns;
        int calls = 0;
        for (const QVariantList& row : privileges(role)) {
            const QString kind = row.at(0).toString();
            const QString privilege = row.at(2).toString();
            const std::string all = QStringList{kind, row.at(1).toString(), privilege, row.at(3).toString()}.join(QLatin1Char(' ')).toStdString();
            if (privilege == QLatin1String("EXECUTE")) {
                EXPECT_TRUE(kind == QLatin1String("function") || kind == QLatin1String("default for functions")) << all;
                ++calls;
            } else if (privilege == QLatin1String("USAGE")) {
                EXPECT_EQ(kind, QStringLiteral("schema")) << all;
                schemas << row.at(1).toString();
            } else {
                EXPECT_EQ(privilege, QStringLiteral("SELECT")) << all;
                if (kind == QLatin1String("table"))
                    read << row.at(1).toString();
                else if (kind == QLatin1String("column"))
                    columns << row.at(1).toString();
                else
                    EXPECT_EQ(kind, QStringLiteral("default for tables")) << all;
            }
        }
        // The set's mark is read by everyone, through PUBLIC too.
        read.removeDuplicates();
        read.sort();
        tables.sort();
        EXPECT_EQ(read, tables);
        const QStringList users = columns.filter(QRegularExpression(QStringLiteral("^public\\.tbluser\\.")));
        EXPECT_EQ(users, (QStringList{QStringLiteral("public.tbluser.fuserid"), QStringLiteral("public.tbluser.fusername"),
                                      QStringLiteral("public.tbluser.fusertype")}));
        for (const QString& kept : {QStringLiteral("public.icstockbillentry.fqty"), QStringLiteral("public.icstockbillentry.famounttax"),
                                    QStringLiteral("public.tbltimestock.fqty"), QStringLiteral("public.tblstockbal.fqty")})
            EXPECT_TRUE(columns.contains(kept)) << kept.toStdString();
        for (const QString& cost : costs)
            EXPECT_FALSE(columns.contains(cost)) << cost.toStdString();
        EXPECT_TRUE(schemas.contains(QStringLiteral("public")) && schemas.contains(QStringLiteral("api")));
        EXPECT_GT(calls, 0);
    }
}

// Whoever reaches the server as the clerks' role could log in as a user with no password: only
// the owner's first log-in as the administrator passes, to set the administrator's password.
TEST_F(ServerRolesTest, NoOneLogsInWithAnEmptyPasswordButTheOwnerAsTheAdministratorOnce)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = '' WHERE fuserid = ?"), {adminId()});
    ASSERT_GT(UserAdmin::addUser(db(), QStringLiteral("仓管员"), QString(), 0), 0);

    const LoginCheck::Outcome clerkAsAdmin = login(clerks->set(), QStringLiteral("管理员"), QString());
    EXPECT_FALSE(clerkAsAdmin.ok);
    EXPECT_TRUE(clerkAsAdmin.message.startsWith(
        QStringLiteral("管理员还没有密码，服务器上的账套不能以空密码登陆。只有账套数据库的所有者“%1”可以做管理员的第一次登陆并设置管理员的密码；"
                       "现在连接服务器的数据库用户是“%2”。").arg(testing_support::ownerRole(), clerks->name())))
        << clerkAsAdmin.message.toStdString();
    for (const QString& set : {setPath(), clerks->set()}) {
        const LoginCheck::Outcome user = login(set, QStringLiteral("仓管员"), QString());
        EXPECT_FALSE(user.ok);
        EXPECT_EQ(user.message, QStringLiteral("用户“仓管员”还没有密码，服务器上的账套不能以空密码登陆。请管理员在“用户管理”中为该用户设置密码后再登陆。"));
    }

    const LoginCheck::Outcome owner = login(setPath(), QStringLiteral("管理员"), QString());
    ASSERT_TRUE(owner.ok) << owner.message.toStdString();
    EXPECT_TRUE(owner.needsFirstPassword);
    ASSERT_TRUE(UserAdmin::changePassword(db(), adminId(), QString(), QStringLiteral("新密码")));
    const LoginCheck::Outcome later = login(clerks->set(), QStringLiteral("管理员"), QStringLiteral("新密码"));
    EXPECT_TRUE(later.ok) << later.message.toStdString();
    EXPECT_FALSE(later.needsFirstPassword);
}

TEST_F(ServerRolesTest, CommandsThatChangeTheSetsStructureAreRefusedToTheClerksNamingTheOwner)
{
    const qint64 before = bills();
    const QString clerkSet = clerks->set();
    const AccountSetFiles::Result compacted = AccountSetFiles::compact(clerkSet);
    EXPECT_FALSE(compacted.ok);
    EXPECT_TRUE(compacted.message.contains(ownerNeeded(QStringLiteral("账套整理压缩")))) << compacted.message.toStdString();

    const AccountSetFiles::Result restored = AccountSetFiles::restore(testing_support::builtTemplatePath(), clerkSet, QString());
    EXPECT_FALSE(restored.ok);
    EXPECT_TRUE(restored.message.contains(ownerNeeded(QStringLiteral("账套恢复")))) << restored.message.toStdString();

    const db::ConnectionPtr asClerk = db::Connection::open(clerkSet);
    ASSERT_TRUE(asClerk);
    EXPECT_TRUE(CarryForward::refusal(*asClerk, {2023, 1, 2024, 5}).startsWith(ownerNeeded(QStringLiteral("账套结转"))));
    try {
        basedata::ClassSetup(*asClerk).addClass(QStringLiteral("车辆"), QStringLiteral("0"));
        ADD_FAILURE() << "a clerk added a class";
    } catch (const basedata::Refusal& e) {
        EXPECT_TRUE(e.message().startsWith(ownerNeeded(QStringLiteral("增加类别")))) << e.message().toStdString();
    }
    EXPECT_EQ(bills(), before);

    const QString fresh = emptyDatabase();
    const AccountSetCreator::Result made = AccountSetCreator::create(QString(), withRole(fresh, clerks->name()), QString());
    EXPECT_FALSE(made.ok);
    EXPECT_TRUE(made.message.contains(ownerNeeded(QStringLiteral("新建账套")))) << made.message.toStdString();
    EXPECT_FALSE(db::Connection::open(fresh)->holdsTables());

    // The owner does them all.
    EXPECT_TRUE(AccountSetFiles::compact(setPath()).ok);
    EXPECT_FALSE(CarryForward::refusal(db(), {2023, 1, 2024, 5}).contains(QStringLiteral("所有者")));
    EXPECT_TRUE(AccountSetCreator::create(QString(), fresh, QString()).ok);
    EXPECT_GT(basedata::ClassSetup(db()).addClass(QStringLiteral("车辆"), QStringLiteral("0")), 0);
}

TEST_F(ServerRolesTest, AnOlderSetIsUpgradedByItsOwnersLogInAndTheClerksWorkInWhatItAdded)
{
    db::ServerRoles::dropCostMask(db());
    db().executeScript(QStringLiteral("DROP TABLE tblFifoRestart; DROP TABLE tblFifoLayer; DROP INDEX ix_tblTimeStock_empty"));
    const LoginCheck::Outcome early = login(clerks->set());
    EXPECT_FALSE(early.ok);
    EXPECT_TRUE(early.message.contains(ownerNeeded(QStringLiteral("升级账套")))) << early.message.toStdString();
    EXPECT_FALSE(db().tableExists(QStringLiteral("tblFifoRestart")));

    ASSERT_TRUE(login(setPath()).ok);
    const LoginCheck::Outcome later = login(clerks->set());
    ASSERT_TRUE(later.ok) << later.message.toStdString();
    db().execute(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (1, '2024-01-01', '2024-01-31')"));
    db().execute(QStringLiteral("INSERT INTO tblFifoLayer (fyear, fperiod, fitemid, flayer, fqty, famount) VALUES (2024, 2, 1, 0, 1, 2)"));
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart")).toInt(), 1);
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblFifoLayer")).toInt(), 1);
}

// A class the owner adds is a new table, a field a new column: the clerks read both without
// anyone granting anything, and write neither; so do they a new set the owner makes for their
// company.
TEST_F(ServerRolesTest, TablesAndColumnsTheOwnerAddsLaterReachTheClerksForReading)
{
    db().executeScript(QStringLiteral("CREATE TABLE tblextraclass (fitemid INTEGER PRIMARY KEY, fname TEXT);"
                                      "CREATE TABLE tblnumbered (fid INTEGER GENERATED BY DEFAULT AS IDENTITY, fname TEXT);"
                                      "CREATE SEQUENCE seq_extra; ALTER TABLE icitem ADD COLUMN fextra TEXT;"
                                      "INSERT INTO tblextraclass (fitemid, fname) VALUES (1, 'a'); UPDATE icitem SET fextra = 'c'"));
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    ASSERT_TRUE(asClerk);
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT fname FROM tblextraclass")).toString(), QStringLiteral("a"));
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM icitem WHERE fextra = 'c'")).toLongLong(),
              db().scalar(QStringLiteral("SELECT count(*) FROM icitem")).toLongLong());
    for (const char* write : {"INSERT INTO tblextraclass (fitemid, fname) VALUES (2, 'b')", "INSERT INTO tblnumbered (fname) VALUES ('b')",
                              "UPDATE icitem SET fextra = 'd'", "DELETE FROM tblextraclass", "SELECT nextval('seq_extra')"}) {
        try {
            asClerk->execute(QString::fromLatin1(write));
            ADD_FAILURE() << "a clerk's role did: " << write;
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::DbError::Kind::Denied) << write << ": " << e.message().toStdString();
        }
    }

    const QString fresh = emptyDatabase();
    testing_support::ServerRole freshClerks(db::ServerRoles::clerkRole(db::SetName::databaseOf(fresh)));
    freshClerks.hasRightsIn(fresh);
    ASSERT_TRUE(AccountSetCreator::create(QString(), fresh, QString()).ok);
    const db::ConnectionPtr freshSet = db::Connection::open(fresh);
    ASSERT_TRUE(UserAdmin::changePassword(*freshSet, adminIdIn(*freshSet), QString(), adminPassword));
    const LoginCheck::Outcome out = login(freshClerks.uriFor(fresh));
    EXPECT_TRUE(out.ok) << out.message.toStdString();
}

// The owner's new set, a restore onto a new database and the full copy a carry-forward keeps:
// the clerks' role works in each at once, logged in under its own name or under a role of a
// clerk's own that is a member of it. Made by the administrator only afterwards, it works once
// the owner has logged in.
TEST_F(ServerRolesTest, TheClerksWorkAtOnceInASetTheOwnerMadeRestoredOrCopied)
{
    struct Work {
        const char* name;
        std::function<QString()> target;   // the URI the set goes to, as its owner
        std::function<AccountSetFiles::Result(const QString&)> make;
        const char* done;
    };
    const Work works[] = {
        {"new set", [this] { return emptyDatabase(); },
         [](const QString& uri) {
             const AccountSetCreator::Result r = AccountSetCreator::create(QString(), uri, QString());
             return AccountSetFiles::Result{r.ok, r.message, r.icon};
         },
         "账套新建成功！"},
        {"restore", [this] { return emptyDatabase(); },
         [](const QString& uri) { return AccountSetFiles::restore(testing_support::builtTemplatePath(), uri, QString()); },
         "数据恢复成功！"},
        {"carry-forward copy", [this] { return databaseToMake(); },
         [this](const QString& uri) { return DatabaseCopy::make(setPath(), db::SetName::databaseOf(uri)); },
         "结转前的完整账套已复制到服务器上的数据库"},
    };
    enum class Clerks { Present, Member, Absent };
    // What a clerk logging in at `uri` is told; empty once logged in, a table read and a write's
    // key stored, through the program's function, which keeps it with the write's first call.
    const auto clerkWorks = [this](const QString& uri) -> QString {
        const LoginCheck::Outcome out = login(uri);
        if (!out.ok)
            return out.message;
        try {
            const db::ConnectionPtr clerk = db::Connection::open(uri);
            db::Transaction write(*clerk);
            db::OperatorProof::callAll(*clerk, {{QStringLiteral("SELECT count(*) FROM icitem WHERE api.operator() > 0"), {}}});
            write.commit();
            if (clerk->writeKey().isEmpty() || !clerk->holdsWrite(clerk->writeKey()))
                return QStringLiteral("no write key stored");
        } catch (const db::DbError& e) {
            return e.message();
        }
        return {};
    };
    for (const Work& work : works) {
        for (const Clerks clerks : {Clerks::Present, Clerks::Member, Clerks::Absent}) {
            SCOPED_TRACE(std::string(work.name) + (clerks == Clerks::Present  ? ", the clerks' role"
                                                   : clerks == Clerks::Member ? ", a member of it"
                                                                              : ", no clerks' role"));
            const QString uri = work.target();
            const QString role = db::ServerRoles::clerkRole(db::SetName::databaseOf(uri));
            std::unique_ptr<testing_support::ServerRole> group;
            if (clerks != Clerks::Absent) {
                group = std::make_unique<testing_support::ServerRole>(role);
                group->hasRightsIn(uri);
            }
            testing_support::ServerRole member;
            const AccountSetFiles::Result made = work.make(uri);
            EXPECT_TRUE(made.ok) << made.message.toStdString();
            EXPECT_TRUE(made.message.startsWith(QString::fromUtf8(work.done))) << made.message.toStdString();
            // A server set lets no one in with no password.
            db::Connection::open(uri)->execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"),
                                               {password::hash(adminPassword)});
            if (clerks == Clerks::Absent) {
                group = std::make_unique<testing_support::ServerRole>(role);
                group->hasRightsIn(uri);
                const LoginCheck::Outcome owners = login(uri);
                ASSERT_TRUE(owners.ok) << owners.message.toStdString();
            }
            if (clerks == Clerks::Member)
                testing_support::serverAdministrator().executeScript(
                    QStringLiteral("GRANT %1 TO %2").arg(db::Connection::quoteName(role), db::Connection::quoteName(member.name())));
            const QString clerk = clerks == Clerks::Member ? member.uriFor(uri) : group->uriFor(uri);
            EXPECT_EQ(clerkWorks(clerk), QString());
        }
    }
}

} // namespace
