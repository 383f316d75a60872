// Who may do what in a server set: a superuser is not let in, the clerks' role does a clerk's
// work, and only the owner of the set's database changes the set's structure.
#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/CarryForward.h"
#include "app/login/AccountSetCreator.h"
#include "app/login/LoginCheck.h"
#include "basedata/ClassSetup.h"
#include "basedata/Refusal.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SetClerks.h"
#include "tests/support/UniqueName.h"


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
    }

    void TearDown() override
    {
        for (const QString& name : std::as_const(emptyDatabases))
            testing_support::dropServerSet(name);
        AccountSetFixture::TearDown();
    }

    LoginCheck::Outcome login(const QString& set) const
    {
        return LoginCheck::run(set, QStringLiteral("管理员"), QString(), Session(), QDate(2024, 5, 20));
    }

    // A new empty database owned by the sets' owner, as the server's administrator makes one for
    // a new company; its URI as the owner.
    QString emptyDatabase()
    {
        const QString name = testing_support::uniqueName(QStringLiteral("e"));
        testing_support::serverAdministrator().executeScript(
            QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, testing_support::ownerRole()));
        emptyDatabases << name;
        return db::SetName::withDatabase(setPath(), name);
    }

    // What the clerks are told when they try `command`.
    QString ownerNeeded(const QString& command) const
    {
        return QStringLiteral("“%1”会改变账套的结构，只有账套数据库的所有者“%2”可以进行；现在连接服务器的数据库用户是“%3”。")
            .arg(command, testing_support::ownerRole(), clerks->name());
    }

    qint64 bills() { return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(); }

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
    db().executeScript(QStringLiteral("DROP TABLE tblFifoRestart; DROP INDEX ix_tblTimeStock_empty"));
    const LoginCheck::Outcome early = login(clerks->set());
    EXPECT_FALSE(early.ok);
    EXPECT_TRUE(early.message.contains(ownerNeeded(QStringLiteral("升级账套")))) << early.message.toStdString();
    EXPECT_FALSE(db().tableExists(QStringLiteral("tblFifoRestart")));

    ASSERT_TRUE(login(setPath()).ok);
    const LoginCheck::Outcome later = login(clerks->set());
    ASSERT_TRUE(later.ok) << later.message.toStdString();
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    asClerk->execute(QStringLiteral("INSERT INTO tblFifoRestart (fitemid, fbegindate, fenddate) VALUES (1, '2024-01-01', '2024-01-31')"));
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblFifoRestart")).toInt(), 1);
}

// A class the owner adds is a new table, a field a new column: the clerks read and write both
// without anyone granting anything; so do they a new set the owner makes for their company.
TEST_F(ServerRolesTest, TablesAndColumnsTheOwnerAddsLaterReachTheClerks)
{
    db().executeScript(QStringLiteral("CREATE TABLE tblextraclass (fitemid INTEGER PRIMARY KEY, fname TEXT);"
                                      "CREATE TABLE tblnumbered (fid INTEGER GENERATED BY DEFAULT AS IDENTITY, fname TEXT);"
                                      "CREATE SEQUENCE seq_extra; ALTER TABLE icitem ADD COLUMN fextra TEXT"));
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    ASSERT_TRUE(asClerk);
    asClerk->execute(QStringLiteral("INSERT INTO tblextraclass (fitemid, fname) VALUES (1, 'a')"));
    asClerk->execute(QStringLiteral("INSERT INTO tblnumbered (fname) VALUES ('b')"));
    asClerk->execute(QStringLiteral("UPDATE icitem SET fextra = 'c'"));
    EXPECT_GT(asClerk->scalar(QStringLiteral("SELECT nextval('seq_extra')")).toInt(), 0);
    asClerk->execute(QStringLiteral("DELETE FROM tblextraclass"));

    const QString fresh = emptyDatabase();
    testing_support::ServerRole freshClerks(db::ServerRoles::clerkRole(db::SetName::databaseOf(fresh)));
    freshClerks.hasRightsIn(fresh);
    ASSERT_TRUE(AccountSetCreator::create(QString(), fresh, QString()).ok);
    const LoginCheck::Outcome out = login(freshClerks.uriFor(fresh));
    EXPECT_TRUE(out.ok) << out.message.toStdString();
}

} // namespace
