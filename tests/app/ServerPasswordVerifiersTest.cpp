// The users' password verifiers of a server set stay out of the clerks' reach: the clerks' role
// may read the users' ids, names and kinds only, and a clerk still logs in and changes his own
// password, proved to the set's function as at the log-in.
#include "app/login/LoginCheck.h"
#include "app/users/UserAdmin.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

#include <functional>
#include <memory>

namespace {

using testing_support::ClerkOperator;

const QDate kToday(2024, 5, 20);

class ServerPasswordVerifiersTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the verifiers of a server set";
        clerk = std::make_unique<ClerkOperator>(db(), setPath());
        db().executeScript(QStringLiteral("REVOKE SELECT ON tblUser FROM %1; GRANT SELECT (fuserid, fusername, fusertype) ON tblUser TO %1")
                               .arg(db::ServerRoles::clerkRole(db::SetName::databaseOf(setPath()))));
    }

    void TearDown() override
    {
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // The verifier the set keeps for the clerk, as its owner reads it.
    QString stored() { return db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"), {ClerkOperator::kId}).toString(); }

    LoginCheck::Outcome logIn(const QString& password) const
    {
        return LoginCheck::run(clerk->set(), ClerkOperator::name(), password, Session(), kToday);
    }

    static QString failureOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const db::DbError& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<ClerkOperator> clerk;
};

TEST_F(ServerPasswordVerifiersTest, AClerkReadsNoVerifierYetLogsInAndChangesHisOwnPassword)
{
    db::Connection& c = *clerk->connection();
    for (const char* read : {"SELECT fpassword FROM tblUser", "SELECT * FROM tblUser", "SELECT count(fpassword) FROM tblUser"}) {
        SCOPED_TRACE(read);
        EXPECT_TRUE(failureOf([&] { c.query(QString::fromLatin1(read)); }).contains(QStringLiteral("permission denied")));
    }
    QStringList names;
    for (const UserAdmin::User& user : UserAdmin::listUsers(c))
        names << user.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("管理员"), ClerkOperator::name()}));

    const LoginCheck::Outcome in = logIn(ClerkOperator::password());
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    const QString before = stored();
    const QString next = QStringLiteral("新密码2025");
    EXPECT_FALSE(UserAdmin::changePassword(c, ClerkOperator::kId, QStringLiteral("不是旧密码"), next));
    EXPECT_EQ(stored(), before);
    ASSERT_TRUE(UserAdmin::changePassword(c, ClerkOperator::kId, QStringLiteral(" ") + ClerkOperator::password(), next + QLatin1Char(' ')));
    EXPECT_TRUE(password::verify(next, stored()));
    EXPECT_FALSE(password::verify(ClerkOperator::password(), stored()));

    EXPECT_EQ(logIn(ClerkOperator::password()).message, QStringLiteral("密码不正确！"));
    const LoginCheck::Outcome again = logIn(next);
    EXPECT_TRUE(again.ok) << again.message.toStdString();
}

// What a clerk may send the function by hand: a wrong present password, a proof that answers
// another session's challenge or another purpose (read from a log of the server's statements),
// the key itself, a verifier the program never makes or one that carries its key, and a call
// before the log-in change nothing.
TEST_F(ServerPasswordVerifiersTest, TheFunctionChangesOnlyTheLoggedInOperatorsPasswordProvedByItsKey)
{
    const QByteArray key = password::key(ClerkOperator::password(), password::saltOf(stored()));
    const QString verifier = password::hash(QStringLiteral("别的密码"));
    const QString call = QStringLiteral("SELECT CASE WHEN api.change_password(?, ?) THEN 1 ELSE 0 END");
    QString error;
    const db::ConnectionPtr fresh = db::Connection::open(clerk->set(), &error);
    ASSERT_TRUE(fresh) << error.toStdString();
    EXPECT_TRUE(failureOf([&] { fresh->query(call, {key, verifier}); }).contains(QStringLiteral("本次连接还没有以操作员登陆账套")));

    clerk->logInWith({});
    db::Connection& c = *clerk->connection();
    const QString before = stored();
    const auto proof = [](db::Connection& on, const QByteArray& of, const char* purpose = "password") {
        return db::OperatorProof::proofOf(on, QStringLiteral("%1 %2").arg(QLatin1String(purpose)).arg(ClerkOperator::kId), of);
    };
    const QString masked = password::forSet(c, QStringLiteral("别的密码"));
    struct Case {
        const char* name;
        QByteArray proof;
        QString verifier;
        QString answer;   // "0", or the refusal's words
    };
    const QString notOurs = QStringLiteral("新密码的校验值不是本程序生成的");
    const QList<Case> cases = {
        {"another password's key", proof(c, password::key(QStringLiteral("猜的"), password::saltOf(before))), masked, QStringLiteral("0")},
        {"no key", QByteArray(), masked, QStringLiteral("0")},
        {"the key itself", key, masked, QStringLiteral("0")},
        {"the right proof, of another session", proof(*fresh, key), masked, QStringLiteral("0")},
        {"the right key's proof of a log-in", proof(c, key, "log-in"), masked, QStringLiteral("0")},
        {"a verifier in plain words", proof(c, key), QStringLiteral("123456"), notOurs},
        {"a verifier with a part more", proof(c, key), masked + QStringLiteral("$x"), notOurs},
        {"a verifier that carries its key", proof(c, key), verifier, notOurs},
        {"a verifier that carries its key's image", proof(c, key), password::hash(QStringLiteral("别的密码"), true), notOurs},
        {"another kind of hash", proof(c, key), QString(masked).replace(QStringLiteral("argon2id"), QStringLiteral("argon2i")), notOurs},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        QString answer;
        try {
            answer = c.scalar(call, {one.proof, one.verifier}).toString();
        } catch (const db::DbError& e) {
            answer = e.engineText();
        }
        EXPECT_TRUE(answer.contains(one.answer)) << answer.toStdString();
        EXPECT_EQ(stored(), before);
    }
    EXPECT_EQ(c.scalar(call, {proof(c, key), masked}).toInt(), 1);
    // The set keeps the verifier's settings and salt, and its key's image in place of the key.
    const QString image = stored();
    EXPECT_TRUE(image.startsWith(password::saltOf(masked) + QStringLiteral("$sha256:"))) << image.toStdString();
    EXPECT_FALSE(image.contains(verifier.section(QLatin1Char('$'), -1))) << image.toStdString();
    EXPECT_TRUE(password::verify(QStringLiteral("别的密码"), image));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUser WHERE fpassword = ?"), {image}).toInt(), 1)
        << "the operator's own verifier only";
}

// The administrator's first log-in, by the set's owner with no password yet, sets it through the
// function as well.
TEST_F(ServerPasswordVerifiersTest, TheOwnersFirstLogInSetsTheAdministratorsPasswordThroughTheFunction)
{
    const LoginCheck::Outcome first = LoginCheck::run(setPath(), QStringLiteral("管理员"), QString(), Session(), kToday);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    ASSERT_TRUE(first.needsFirstPassword);
    ASSERT_TRUE(db::OperatorProof::throughFunctions(db()));
    const int admin = first.session.loginUserId();
    ASSERT_TRUE(UserAdmin::changePassword(db(), admin, QString(), QStringLiteral("管理员密码")));
    EXPECT_TRUE(password::verify(QStringLiteral("管理员密码"),
                                 db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"), {admin}).toString()));
    EXPECT_TRUE(LoginCheck::run(setPath(), QStringLiteral("管理员"), QStringLiteral("管理员密码"), Session(), kToday).ok);
}

} // namespace
