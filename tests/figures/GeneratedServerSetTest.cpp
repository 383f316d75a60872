#include "bench/gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerRole.h"

namespace {

// A server set pelvan_gen writes is a set the clerks work on at once, as one 新建账套 makes:
// the clerks' role the administrator made beforehand reads the operators and calls the set's
// functions without waiting for the owner's first log-in.
class GeneratedServerSetTest : public testing_support::AccountSetFixture {};

TEST_F(GeneratedServerSetTest, TheClerksReadTheOperatorsAndCallTheFunctionsAtOnce)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's clerks";
    testing_support::ServerRole clerks(db::SetName::databaseOf(setPath()) + QStringLiteral("_clerk"));
    clerks.hasRightsIn(setPath());
    GenerateOptions options;
    options.goods = 5;
    options.bills = 3;
    options.lines = 2;
    QString error;
    ASSERT_TRUE(AccountSetGenerator::generate(setPath(), options, &error)) << error.toStdString();

    const db::ConnectionPtr clerk = db::Connection::open(clerks.uriFor(setPath()), &error);
    ASSERT_TRUE(clerk) << error.toStdString();
    try {
        EXPECT_GT(clerk->scalar(QStringLiteral("SELECT count(fusername) FROM tbluser")).toInt(), 0);
        EXPECT_FALSE(clerk->scalar(QStringLiteral("SELECT api.key_salt(1)")).isNull());
        EXPECT_GE(clerk->scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), 3);
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

} // namespace
