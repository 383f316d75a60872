// The operator a server set's functions work for: proved at log-in by a key derived from the
// password, which never leaves the server's verifier; held where the clerks' role cannot write
// or fake it; proved again by a renewed session without the operator being asked.
#include "app/login/LoginCheck.h"
#include "app/users/UserAdmin.h"
#include "basedata/PickList.h"
#include "common/listwindow/GridWidths.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/ui/grid/ColumnWidths.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SetClerks.h"
#include "tests/support/UnboundClerks.h"

#include <QCryptographicHash>

namespace {

const QString kNoOperator = QStringLiteral("服务器拒绝了这项操作：本次连接还没有以操作员登陆账套。请重新登陆账套后再做。");

class ServerOperatorTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the operator is proved to a server's functions";
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
        storeId = UserAdmin::addUser(db(), QStringLiteral("仓管员"), storePassword, 0);
        ASSERT_GT(storeId, 0);
        adminId = db().scalar(QStringLiteral("SELECT fuserid FROM tblUser WHERE fusertype = 1 ORDER BY fuserid")).toInt();
        ASSERT_TRUE(UserAdmin::changePassword(db(), adminId, QString(), adminPassword));
    }

    LoginCheck::Outcome login(const QString& user, const QString& password) const
    {
        return LoginCheck::run(clerks->set(), user, password, Session(), QDate(2024, 5, 20));
    }

    static db::ConnectionPtr opened(const QString& uri)
    {
        QString error;
        db::ConnectionPtr c = db::Connection::open(uri, &error);
        if (!c)
            throw db::DbError(error);
        return c;
    }

    // The operator the session of `c` works as, through the program's own call.
    static int operatorOn(db::Connection& c)
    {
        return db::OperatorProof::callAll(c, {{QStringLiteral("SELECT api.operator()"), {}}}).value(0).rows().value(0).value(0).toInt();
    }

    // What the server says to `sql` run as it stands on `c`, without its "ERROR:" and where it
    // said it; empty where it ran.
    static QString refusalOf(db::Connection& c, const QString& sql, const QVariantList& params = {})
    {
        try {
            c.query(sql, params);
        } catch (const db::DbError& e) {
            return e.engineText().section(QLatin1Char('\n'), 0, 0).remove(QStringLiteral("ERROR:  "));
        }
        return {};
    }

    QByteArray keyOf(int userId, const QString& password)
    {
        return password::key(password, password::saltOf(db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"), {userId}).toString()));
    }

    const QString storePassword = QStringLiteral("仓库2024");
    const QString adminPassword = QStringLiteral("pw");
    int storeId = 0;
    int adminId = 0;
    std::unique_ptr<testing_support::SetClerks> clerks;
};

// A clerk's program that logged in works as its operator on every session it opens with the
// set, and on one the server ended, without asking again; a session of the clerks' role that
// never logged in is refused.
TEST_F(ServerOperatorTest, TheLoggedInOperatorIsProvedOnEachSessionAndOthersAreRefused)
{
    const LoginCheck::Outcome out = login(QStringLiteral("仓管员"), storePassword);
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    const db::ConnectionPtr work = opened(clerks->set());
    EXPECT_EQ(operatorOn(*work), storeId);
    const qint64 first = work->sessionNumber();
    // Ended as the server's administrator ends it, and gone before the program's next command.
    testing_support::serverAdministrator().query(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {first});
    EXPECT_EQ(operatorOn(*work), storeId);
    EXPECT_NE(work->sessionNumber(), first);

    // The clerks' role from elsewhere: another program of the same computer that never logged
    // in knows no key; the role's own session neither.
    const db::ConnectionPtr bare = opened(clerks->set() + QStringLiteral("&application_name=psql"));
    EXPECT_EQ(refusalOf(*bare, QStringLiteral("SELECT api.operator()")), kNoOperator);
}

// Each way the clerks' role could make a session work as an operator without the password,
// among them what a log of the server's statements or the wire shows of another's log-in.
TEST_F(ServerOperatorTest, TheOperatorCannotBeClaimedWithoutThePassword)
{
    const db::ConnectionPtr bare = opened(clerks->set());
    const db::ConnectionPtr elsewhere = opened(clerks->set());
    const QByteArray storeKey = keyOf(storeId, storePassword);
    ASSERT_EQ(storeKey.size(), 32);
    const QString logIn = QStringLiteral("SELECT CASE WHEN api.log_in(?, ?) THEN 1 ELSE 0 END");
    const auto proof = [](db::Connection& c, int userId, const QByteArray& key, const char* purpose = "log-in") {
        return db::OperatorProof::proofOf(c, QStringLiteral("%1 %2").arg(QLatin1String(purpose)).arg(userId), key);
    };
    struct Case {
        const char* what;
        int userId;
        QByteArray proof;
    };
    const QList<Case> wrong = {
        {"another password's key", storeId, proof(*bare, storeId, keyOf(storeId, QStringLiteral("仓库2023")))},
        {"the right key for another operator", adminId, proof(*bare, adminId, storeKey)},
        {"an empty key", storeId, QByteArray()},
        {"a key of zeros", storeId, QByteArray(32, '\0')},
        {"the key cut short", storeId, proof(*bare, storeId, storeKey.left(31))},
        {"a user that is none", 999, proof(*bare, 999, storeKey)},
        {"the key itself", storeId, storeKey},
        {"the key's image", storeId, QCryptographicHash::hash(storeKey, QCryptographicHash::Sha256)},
        {"the right proof, of another session", storeId, proof(*elsewhere, storeId, storeKey)},
        {"the right key's proof of a password change", storeId, proof(*bare, storeId, storeKey, "password")},
    };
    for (const Case& c : wrong) {
        EXPECT_EQ(bare->scalar(logIn, {c.userId, c.proof}).toInt(), 0) << c.what;
        EXPECT_EQ(refusalOf(*bare, QStringLiteral("SELECT api.operator()")), kNoOperator) << c.what;
    }
    // The clerks' role may not write the table that holds the operator, nor make one of its own
    // that the functions take for it; where it made one, the log-in fails rather than trust it.
    EXPECT_EQ(bare->scalar(logIn, {storeId, proof(*bare, storeId, storeKey)}).toInt(), 1);
    EXPECT_FALSE(refusalOf(*bare, QStringLiteral("UPDATE pg_temp.api_operator SET fuserid = 1")).isEmpty());
    EXPECT_FALSE(refusalOf(*bare, QStringLiteral("INSERT INTO pg_temp.api_operator VALUES (1)")).isEmpty());
    EXPECT_FALSE(refusalOf(*bare, QStringLiteral("DROP TABLE pg_temp.api_operator")).isEmpty());
    EXPECT_EQ(bare->scalar(QStringLiteral("SELECT api.operator()")).toInt(), storeId);

    // Where the clerks may make temporary tables (the administrator's bound lifted).
    const testing_support::UnboundClerks unbound(setPath());
    const db::ConnectionPtr faking = opened(clerks->set() + QStringLiteral("&application_name=psql"));
    faking->executeScript(QStringLiteral("CREATE TEMP TABLE api_operator (fuserid integer NOT NULL); INSERT INTO pg_temp.api_operator VALUES (1)"));
    EXPECT_EQ(refusalOf(*faking, QStringLiteral("SELECT api.operator()")), kNoOperator);
    EXPECT_FALSE(refusalOf(*faking, logIn, {storeId, proof(*faking, storeId, storeKey)}).isEmpty());
    EXPECT_EQ(refusalOf(*faking, QStringLiteral("SELECT api.operator()")), kNoOperator);
}

// A user with no password is let in with an empty key only by the owner of the set's database:
// the administrator's first log-in, which sets the password.
TEST_F(ServerOperatorTest, AnEmptyPasswordPassesTheServerOnlyForTheSetsOwner)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = '' WHERE fuserid = ?"), {storeId});
    const QString logIn = QStringLiteral("SELECT CASE WHEN api.log_in(?, ?) THEN 1 ELSE 0 END");
    EXPECT_EQ(opened(clerks->set())->scalar(logIn, {storeId, QByteArray()}).toInt(), 0);
    EXPECT_EQ(opened(setPath())->scalar(logIn, {storeId, QByteArray()}).toInt(), 1);
}

// A password changed in the program goes on being proved on the sessions opened after, with the
// new key; the old key no longer passes.
TEST_F(ServerOperatorTest, AChangedPasswordIsProvedWithItsNewKey)
{
    ASSERT_TRUE(login(QStringLiteral("仓管员"), storePassword).ok);
    const QByteArray oldKey = keyOf(storeId, storePassword);
    const db::ConnectionPtr own = opened(clerks->set());
    ASSERT_TRUE(UserAdmin::changePassword(*own, storeId, storePassword, QStringLiteral("新密码")));
    EXPECT_EQ(operatorOn(*opened(clerks->set())), storeId);
    const db::ConnectionPtr later = opened(clerks->set());
    const db::Connection::Statement oldLogIn = db::OperatorProof::logIn(*later, {storeId, oldKey});
    EXPECT_EQ(later->scalar(oldLogIn.sql, oldLogIn.params).toInt(), 0);
    const LoginCheck::Outcome old = login(QStringLiteral("仓管员"), storePassword);
    EXPECT_FALSE(old.ok);
    EXPECT_EQ(old.message, QStringLiteral("密码不正确！"));
    EXPECT_TRUE(login(QStringLiteral("仓管员"), QStringLiteral("新密码")).ok);
}

// A set made before the functions: a clerk still logs in as before; the owner's log-in installs
// them and lets the clerks call them, and the clerk's next log-in is proved to them.
TEST_F(ServerOperatorTest, AnOlderSetGainsTheFunctionsAtTheOwnersLogIn)
{
    // Such a set's clerks write its tables, as the program then let them.
    db().executeScript(QStringLiteral("DROP SCHEMA api CASCADE; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1")
                           .arg(db::Connection::quoteName(clerks->name())));
    const LoginCheck::Outcome before = login(QStringLiteral("仓管员"), storePassword);
    ASSERT_TRUE(before.ok) << before.message.toStdString();

    const LoginCheck::Outcome owner = LoginCheck::run(setPath(), QStringLiteral("管理员"), adminPassword, Session(), QDate(2024, 5, 20));
    ASSERT_TRUE(owner.ok) << owner.message.toStdString();
    EXPECT_EQ(operatorOn(*opened(setPath())), adminId);

    ASSERT_TRUE(login(QStringLiteral("仓管员"), storePassword).ok);
    EXPECT_EQ(operatorOn(*opened(clerks->set())), storeId);
    EXPECT_EQ(login(QStringLiteral("仓管员"), QStringLiteral("wrong")).message, QStringLiteral("密码不正确！"));
}

// Functions another version of the program installed are not this program's to call: a clerk's
// log-in is refused, naming the owner, until the owner's log-in installs this program's.
TEST_F(ServerOperatorTest, AClerkWaitsForTheOwnerWhereAnotherVersionsFunctionsAreInstalled)
{
    db().execute(QStringLiteral("COMMENT ON SCHEMA api IS 'pelvan api 0123456789abcdef'"));
    const LoginCheck::Outcome refused = login(QStringLiteral("仓管员"), storePassword);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("此账套在服务器上的程序函数是另一个版本的程序安装的，本程序不能通过它们保存。")))
        << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QStringLiteral("只有账套数据库的所有者“%1”可以进行").arg(db().scalar(QStringLiteral("SELECT current_user")).toString())))
        << refused.message.toStdString();

    const LoginCheck::Outcome owner = LoginCheck::run(setPath(), QStringLiteral("管理员"), adminPassword, Session(), QDate(2024, 5, 20));
    ASSERT_TRUE(owner.ok) << owner.message.toStdString();
    ASSERT_TRUE(login(QStringLiteral("仓管员"), storePassword).ok);
    EXPECT_EQ(operatorOn(*opened(clerks->set())), storeId);
}

// A set an earlier program made keeps that program's round() until its owner logs in with this
// one, which rounds 332.25 over 2 to 166.13 as the program does in a file.
TEST_F(ServerOperatorTest, TheOwnersLogInGivesASetThisProgramsRounding)
{
    db().executeScript(QStringLiteral("CREATE OR REPLACE FUNCTION public.round(double precision, integer) RETURNS double precision "
                                      "LANGUAGE sql IMMUTABLE AS 'SELECT 0::double precision'; "
                                      "COMMENT ON SCHEMA api IS 'pelvan api 0123456789abcdef'"));
    const LoginCheck::Outcome owner = LoginCheck::run(setPath(), QStringLiteral("管理员"), adminPassword, Session(), QDate(2024, 5, 20));
    ASSERT_TRUE(owner.ok) << owner.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT round(CAST(332.25 AS double precision) / 2, 2)")).toDouble(), 166.13);
}

// Widths as a list keeps them, fixed.
class KeptWidths : public ui::ColumnWidths {
public:
    explicit KeptWidths(QList<int> twips) : m_twips(std::move(twips)) {}
    int columnCount() const override { return int(m_twips.size()); }
    int columnWidthTwips(int col) const override { return m_twips.at(col); }
    void setColumnWidthTwips(int col, int twips) override { m_twips[col] = twips; }
    void fitColumnsToContents() override {}

private:
    QList<int> m_twips;
};

// The pick list and the lists' widths a clerk's program keeps go through the set's functions:
// the pick list is the logged-in operator's, whoever the program names, and another's stays.
TEST_F(ServerOperatorTest, TheOperatorsOwnSettingsAreKeptForTheOperatorTheServerKnows)
{
    ASSERT_TRUE(login(QStringLiteral("仓管员"), storePassword).ok);
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fitemid, fqty, fuserid) VALUES (13, 7, ?)"), {adminId});
    const db::ConnectionPtr own = opened(clerks->set());
    basedata::PickList::replace(*own, adminId, {{30, 5}, {14, 1.5}, {22, 0}});
    const QString picked = QStringLiteral("SELECT fitemid, fqty, funitid = (SELECT c.funitid FROM icitem AS c WHERE c.fitemid = i.fitemid) "
                                          "FROM tblItemInput AS i WHERE fuserid = ? ORDER BY fEntryId");
    EXPECT_EQ(db().query(picked, {storeId}).rows(), QList<QVariantList>({{30, 5.0, true}, {14, 1.5, true}, {22, 0.0, true}}));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fitemid, fqty FROM tblItemInput WHERE fuserid = ?"), {adminId}).rows(),
              QList<QVariantList>({{13, 7.0}}));

    gridwidths::store(*own, QStringLiteral("frmTest"), KeptWidths({1200, 800, 2400}), 3);
    EXPECT_EQ(db().query(QStringLiteral("SELECT fsequence, fwidth FROM t_GS_tableInfo WHERE ftablename = 'frmTest' AND ftype = 3 "
                                        "ORDER BY fsequence")).rows(),
              QList<QVariantList>({{0, 1200}, {1, 800}, {2, 2400}}));
    // A session that never logged in writes neither.
    const db::ConnectionPtr bare = opened(clerks->set() + QStringLiteral("&application_name=psql"));
    EXPECT_EQ(refusalOf(*bare, QStringLiteral("SELECT api.replace_pick_list('{13}', '{1}')")), kNoOperator);
    EXPECT_EQ(refusalOf(*bare, QStringLiteral("SELECT api.store_widths('frmTest', 3, '{1}')")), kNoOperator);
}

} // namespace
