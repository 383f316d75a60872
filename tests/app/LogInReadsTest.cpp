// What the log-in reads of a server set, counted on the wire as a clerk reads it: a set that
// needs no upgrade is found so in one exchange, and the goods outside their stock limits come
// in one answer, not a cursor's several.
#include "app/login/AccountSetUpgrade.h"
#include "app/mainwindow/StockAlert.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <memory>

namespace {

class LogInReadsTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "counts the exchanges with a server";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        QString error;
        connection = db::Connection::open(clerk->set(), &error);
        ASSERT_TRUE(connection) << error.toStdString();
        connection->scalar(QStringLiteral("SELECT 1"));
    }

    void TearDown() override
    {
        connection.reset();
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
    db::ConnectionPtr connection;
};

TEST_F(LogInReadsTest, ASetThatNeedsNoUpgradeIsFoundSoInOneExchange)
{
    const int before = clerk->relay().roundTrips();
    AccountSetUpgrade::run(*connection);
    // What is missing, then whether the clerks lack rights the owner would give them.
    EXPECT_EQ(clerk->relay().roundTrips() - before, 2);
}

TEST_F(LogInReadsTest, TheGoodsOutsideTheirLimitsComeInOneAnswer)
{
    // Every item under its minimum.
    db().execute(QStringLiteral("UPDATE icitem SET fMinQty = 1000000, fMaxQty = NULL"));
    const qint64 items = db().scalar(QStringLiteral("SELECT count(*) FROM icitem")).toLongLong();
    const int before = clerk->relay().roundTrips();
    const QList<qint64> ids = stockAlertIds(*connection);
    EXPECT_EQ(clerk->relay().roundTrips() - before, 1);
    ASSERT_EQ(ids.size(), items);
    const int shown = clerk->relay().roundTrips();
    EXPECT_EQ(loadStockAlert(*connection, ids).size(), ids.size());
    EXPECT_EQ(clerk->relay().roundTrips() - shown, 1);
}

} // namespace
