// What the log-in reads of a server set, counted on the wire as a clerk reads it: a set that
// needs no upgrade is found so in one exchange, the goods outside their stock limits come in
// one answer, not a cursor's several, and the main window reads what it opens with in one.
#include "app/login/AccountSetUpgrade.h"
#include "app/login/Startup.h"
#include "app/mainwindow/StockAlert.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/frmNotice.h"
#include "app/mainwindow/mdiMain.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/server/SharedConnections.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QLineEdit>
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
    // What is missing, and whether the clerks lack rights the owner would give them.
    EXPECT_EQ(clerk->relay().roundTrips() - before, 1);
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

TEST_F(LogInReadsTest, TheMainWindowOpensInOneExchangeAndTheAlertsRowsInAnother)
{
    db().execute(QStringLiteral("UPDATE icitem SET fMinQty = 1000000, fMaxQty = NULL"));
    Session s;
    s.connection.filePath = clerk->set();
    s.gLoginUserId = QStringLiteral("1");
    s.gUserType = 1;
    publishSession(s);
    {
        // The session's connection is open by the time the main window is made.
        mdlMain::DbScope opened;
        ASSERT_TRUE(opened);
        opened->scalar(QStringLiteral("SELECT 1"));
    }
    const int before = clerk->relay().roundTrips();
    {
        frmMain main;
        // Its menus and the stock alert's goods in one exchange, the alert's first rows in
        // another once its window is wanted.
        EXPECT_EQ(clerk->relay().roundTrips() - before, 1);
        EXPECT_FALSE(main.notice() == nullptr);
        EXPECT_EQ(clerk->relay().roundTrips() - before, 2);
    }
    publishSession(Session());
}

// The log-in window as a clerk's program meets it, from nothing open to the operator checked:
// the claim's connection and the work's, each with its handshake, the claim taken, and the
// reads of the check.
TEST_F(LogInReadsTest, ALogInThroughItsWindowTakesAFewExchanges)
{
    const QString password = QStringLiteral("s3cret");
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"), {password::hash(password)});
    // A shop's own books, not the demonstration's, whose dates the log-in moves on.
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
    const long before = clerk->relay().roundTrips();
    frmLogin login;
    login.txt(0)->setText(clerk->set());
    login.txt(1)->setText(QStringLiteral("管理员"));
    login.txt(2)->setText(password);
    login.cmdXPOK_Click();
    ASSERT_TRUE(login.loggedIn());
    // Each connection's handshake, side by side; on the claim's, its name, the claim and the
    // set's mark in one, and the operator's name once checked; on the work's, whether it holds
    // a set, then the role's check, the operator, rights, parameters and what an upgrade would
    // add in one. The start-up rows come with the parameters, not in a read of their own.
    EXPECT_LE(clerk->relay().roundTrips() - before, 6);
}

// From 确定 in the log-in window to the main window shown: the log-in window's exchanges, which
// bring what the main window opens with too, and the operator proved to the set's functions
// (the one the log-in adds for them), the operator's name on the claim beside the main
// window's making, then the stock alert's first rows where it is shown at the start. An
// operator who has switched the alert off waits for none of its rows.
TEST_F(LogInReadsTest, TheMainWindowShowsAfterTheLogInWindowsExchangesAndTheAlertsRows)
{
    const QString password = QStringLiteral("s3cret");
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"), {password::hash(password)});
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 100"));
    db().execute(QStringLiteral("UPDATE icitem SET fMinQty = 1000000, fMaxQty = NULL"));
    const struct {
        const char* alertAtStart;
        int roundTrips;
    } cases[] = {{"1", 8}, {"0", 7}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alertAtStart);
        mdlMain::SetIniS(QStringLiteral("Kodumo"), QStringLiteral("IsNoticeAA"), QString::fromLatin1(k.alertAtStart));
        db::SharedConnections::closeAll();
        long before = 0;
        prompts.onDialog(QStringLiteral("frmLogin"), [&](QDialog& d) {
            auto& login = static_cast<frmLogin&>(d);
            login.txt(0)->setText(clerk->set());
            login.txt(1)->setText(QStringLiteral("管理员"));
            login.txt(2)->setText(password);
            before = clerk->relay().roundTrips();
            login.cmdXPOK_Click();
            return login.result();
        });
        const bool alertShown = QLatin1String(k.alertAtStart) == QLatin1String("1");
        if (alertShown)
            prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog&) { return int(QDialog::Accepted); });
        mdlMain::changeOperator(false);
        const long taken = clerk->relay().roundTrips() - before;
        ASSERT_NE(mdlMain::mainFrame(), nullptr) << prompts.lastMessage().toStdString();
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(mdlMain::mainFrame()->mainWindow()->findChild<frmNotice*>() != nullptr, alertShown);
        EXPECT_LE(taken, k.roundTrips);
        delete mdlMain::mainFrame();
        mdlMain::endSession();
        publishSession(Session());
    }
}

} // namespace
