// A log-in whose server stalls: its exchanges run off the window's thread, a window says that it
// waits after about a second and offers 取消, and the log-in gives up after its bound.
#include "app/login/ServerLogIn.h"
#include "app/login/frmLogin.h"
#include "common/PasswordHash.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/RelayedClerk.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

const QString kPassword = QStringLiteral("s3cret");
// The claim's statement, whose answer the relay withholds.
const QByteArray kClaim = QByteArrayLiteral("api.claim");

class LogInWaitTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "waits for a server";
        db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"), {password::hash(kPassword)});
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
    }

    void TearDown() override
    {
        if (letGo.joinable()) {
            released.set_value();
            letGo.join();
        }
        clerk.reset();
        AccountSetFixture::TearDown();
    }

    // The log-in window filled in and confirmed; whether it logged in.
    bool logIn(frmLogin& login)
    {
        login.txt(0)->setText(clerk->set());
        login.txt(1)->setText(QStringLiteral("管理员"));
        login.txt(2)->setText(kPassword);
        login.cmdXPOK_Click();
        return login.loggedIn();
    }

    // Lets the withheld answers go after `seconds` from another thread, whatever the window's
    // thread does meanwhile: a log-in that blocks that thread ends then instead of never.
    void letGoAfter(int seconds)
    {
        letGo = std::thread([relay = &clerk->relay(), seconds, ended = released.get_future()] {
            ended.wait_for(std::chrono::seconds(seconds));
            relay->withholdAnswersAfter({});
        });
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
    std::promise<void> released;   // the test is over: the answers go at once
    std::thread letGo;
};

QWidget* shownWaitDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("WaitDialog") && w->isVisible())
            return w;
    return nullptr;
}

TEST_F(LogInWaitTest, AStalledClaimShowsTheWaitAfterASecondAndCancelGivesTheWindowBack)
{
    clerk->relay().withholdAnswersAfter(kClaim);
    letGoAfter(6);
    QElapsedTimer waited;
    qint64 shownAfter = -1;
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, [&] {
        QWidget* dialog = shownWaitDialog();
        if (!dialog || shownAfter >= 0)
            return;
        shownAfter = waited.elapsed();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    looking.start(20);
    frmLogin login;
    waited.start();
    EXPECT_FALSE(logIn(login));
    const qint64 over = waited.elapsed();
    looking.stop();
    EXPECT_GE(shownAfter, 900);
    EXPECT_LE(shownAfter, 2000);
    EXPECT_LT(over, shownAfter + 1500) << "取消 gave the window back only after " << over << " ms";
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("已按“取消”"))) << prompts.lastMessage().toStdString();

    // The server answers again: the next log-in goes through.
    clerk->relay().withholdAnswersAfter({});
    prompts.clear();
    frmLogin again;
    EXPECT_TRUE(logIn(again)) << prompts.lastMessage().toStdString();
}

TEST_F(LogInWaitTest, AClaimThatNeverAnswersEndsTheLogInAfterItsBound)
{
    clerk->relay().withholdAnswersAfter(kClaim);
    letGoAfter(ServerLogIn::kSeconds + 10);
    QElapsedTimer waited;
    waited.start();
    frmLogin login;
    EXPECT_FALSE(logIn(login));
    EXPECT_GE(waited.elapsed(), ServerLogIn::kSeconds * 1000 - 100);
    EXPECT_LT(waited.elapsed(), (ServerLogIn::kSeconds + 3) * 1000);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("数据库服务器 %1 秒内没有完成登录").arg(ServerLogIn::kSeconds)))
        << prompts.lastMessage().toStdString();
}

} // namespace
