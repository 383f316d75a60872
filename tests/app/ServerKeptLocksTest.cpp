// A clerk's program on a server whose administrator keeps the advisory lock functions from every
// role but the set's owner: it claims the set, logs in and writes as on any other server.
#include "app/login/LoginCheck.h"
#include "basedata/PickList.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/KeptLockFunctions.h"

#include <memory>

namespace {

using testing_support::ClerkOperator;

class ServerKeptLocksTest : public testing_support::AccountSetFixture {};

TEST_F(ServerKeptLocksTest, AClerkLogsInAndWritesWhereTheLockFunctionsAreKeptFromHim)
{
    if (!onServer())
        GTEST_SKIP() << "the server's own locks";
    const ClerkOperator clerk(db(), setPath());
    const testing_support::KeptLockFunctions kept(setPath());

    QString refusal;
    const std::unique_ptr<db::AccountSetLock> presence = db::AccountSetLock::take(clerk.set(), db::AccountSetLock::Kind::Shared, &refusal);
    ASSERT_TRUE(presence) << refusal.toStdString();
    const LoginCheck::Outcome in = LoginCheck::run(clerk.set(), ClerkOperator::name(), ClerkOperator::password(), Session(), QDate(2024, 5, 20));
    ASSERT_TRUE(in.ok) << in.message.toStdString();
    presence->nameHolder(ClerkOperator::kId);

    ASSERT_NO_THROW(basedata::PickList::replace(*clerk.connection(), ClerkOperator::kId, {{30, 5}, {14, 1.5}}));
    EXPECT_EQ(db().texts(QStringLiteral("SELECT fitemid || ' ' || fqty FROM tblItemInput WHERE fuserid = ? ORDER BY fEntryId"),
                         {ClerkOperator::kId}),
              (QStringList{QStringLiteral("30 5"), QStringLiteral("14 1.5")}));
}

} // namespace
