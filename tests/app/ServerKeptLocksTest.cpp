// A clerk's program on a server whose administrator keeps the advisory lock functions from every
// role but the set's owner: it claims the set, logs in and writes as on any other server.
#include "app/login/LoginCheck.h"
#include "app/users/UserAdmin.h"
#include "basedata/PickList.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/KeptLockFunctions.h"

#include <memory>

namespace {

using testing_support::ClerkOperator;

class ServerKeptLocksTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the server's own locks";
        clerk = std::make_unique<ClerkOperator>(db(), setPath());
        kept = std::make_unique<testing_support::KeptLockFunctions>(setPath());
    }

    void TearDown() override
    {
        kept.reset();
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // A program's log-in to `set` as `user`, as ServerLogIn makes it: the log-in's check, and
    // the session's claim once it has proved the operator.
    std::unique_ptr<db::AccountSetLock> logIn(const QString& set, const QString& user, const QString& password)
    {
        QString refusal;
        std::unique_ptr<db::AccountSetLock> presence;
        const LoginCheck::Outcome in = LoginCheck::run(set, user, password, Session(), QDate(2024, 5, 20), [&] {
            presence = db::AccountSetLock::take(set, db::AccountSetLock::Kind::Shared, &refusal);
        });
        EXPECT_TRUE(presence) << refusal.toStdString();
        EXPECT_TRUE(in.ok) << in.message.toStdString();
        return presence && in.ok ? std::move(presence) : nullptr;
    }

    std::unique_ptr<ClerkOperator> clerk;
    std::unique_ptr<testing_support::KeptLockFunctions> kept;
};

TEST_F(ServerKeptLocksTest, AClerkLogsInAndWritesWhereTheLockFunctionsAreKeptFromHim)
{
    const std::unique_ptr<db::AccountSetLock> presence = logIn(clerk->set(), ClerkOperator::name(), ClerkOperator::password());
    ASSERT_TRUE(presence);
    ASSERT_NO_THROW(basedata::PickList::replace(*clerk->connection(), ClerkOperator::kId, {{30, 5}, {14, 1.5}}));
    EXPECT_EQ(db().texts(QStringLiteral("SELECT fitemid || ' ' || fqty FROM tblItemInput WHERE fuserid = ? ORDER BY fEntryId"),
                         {ClerkOperator::kId}),
              (QStringList{QStringLiteral("30 5"), QStringLiteral("14 1.5")}));
}

// A set made before the program's functions: its owner, whom the administrator leaves the lock
// functions, claims it and upgrades it at the log-in with the server's own locks; the clerks
// then work through the functions the upgrade installed.
TEST_F(ServerKeptLocksTest, AnOlderSetIsUpgradedByItsOwnerAndThenWorkedInByTheClerks)
{
    db().executeScript(QStringLiteral("DROP SCHEMA api CASCADE"));
    ASSERT_TRUE(UserAdmin::changePassword(db(), 1, QString(), QStringLiteral("管理员密码")));
    {
        const std::unique_ptr<db::AccountSetLock> owner = logIn(setPath(), QStringLiteral("管理员"), QStringLiteral("管理员密码"));
        ASSERT_TRUE(owner);
    }
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT to_regprocedure('api.take_turn(boolean)') IS NOT NULL")).toBool());

    const std::unique_ptr<db::AccountSetLock> presence = logIn(clerk->set(), ClerkOperator::name(), ClerkOperator::password());
    ASSERT_TRUE(presence);
    ASSERT_NO_THROW(basedata::PickList::replace(*clerk->connection(), ClerkOperator::kId, {{22, 2}}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblItemInput WHERE fuserid = ?"), {ClerkOperator::kId}).toInt(), 1);
}

} // namespace
