/*
 * Drives the first log-in to a newly created account set, where an administrator must give a set
 * name and a start month before a log-in goes through. SetUp makes a fresh set for each test in
 * the fixture's folder; the tests then work the log-in window or the dialog by click handlers and
 * keys, while handlers registered on prompts answer the dialogs. Results are read from the
 * messages prompts recorded and from the rows in tblSystemInfo. The published session outlives a
 * test, so TearDown replaces it.
 */
#include "app/login/AccountSetCreator.h"
#include "app/login/frmLogin.h"
#include "app/login/frmStockStartInfo.h"
#include "common/Session.h"
#include "platform/ui/input/DatePicker.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class StartInfoTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        PELVAN_FILE_SET_ONLY();
        // Published before the set is created and before a window opens, so code that reads the
        // session finds the test's folder in gAppPath.
        Session start;
        start.gAppPath = folder();
        publishSession(start);
        newSet = QDir(folder()).filePath(QStringLiteral("新账套.qv"));
        ASSERT_TRUE(AccountSetCreator::create(setPath(), newSet, QString()).ok);
    }
    void TearDown() override
    {
        publishSession(Session());
        AccountSetFixture::TearDown();
    }

    // Gives the start settings in type order, so a test can compare the whole list or take year
    // and month with mid(0, 2). An empty list means the set has not been started.
    QList<QVariantList> startRows()
    {
        return db::Connection::open(newSet)
            ->query(QStringLiteral("SELECT ftypeid, fvalue FROM tblSystemInfo WHERE ftypeid IN (1,2,3,4,5,15) ORDER BY 1"))
            .rows();
    }

    // Presses 确定 in the log-in window; true when the log-in is done.
    bool logIn(frmLogin& login, const QString& user)
    {
        login.txt(0)->setText(newSet);
        login.txt(1)->setText(user);
        login.txt(2)->clear();
        login.cmdXPOK_Click();
        return login.loggedIn();
    }

    QString newSet;
};

TEST_F(StartInfoTest, AFirstAdministratorLogInAsksForNameAndStartMonth)
{
    frmLogin login;
    // Three spaces count as no name: the click leaves a message and writes no row. The handler
    // then returns Rejected itself, as an operator closing the dialog would.
    prompts.onDialog(QStringLiteral("frmStockStartInfo"), [](QDialog& d) {
        auto& dialog = static_cast<frmStockStartInfo&>(d);
        dialog.txtName()->setText(QStringLiteral("   "));
        dialog.cmdXPOK_Click();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(logIn(login, QStringLiteral("管理员")));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("请输入账套名称!"));
    EXPECT_TRUE(startRows().isEmpty());

    prompts.onDialog(QStringLiteral("frmStockStartInfo"), [](QDialog& d) {
        auto& dialog = static_cast<frmStockStartInfo&>(d);
        // The day is dropped: 17 March 2024 is stored as year 2024 and month 3. The name loses its
        // outer spaces before it is stored.
        dialog.DTPicker1()->setDate(QDate(2024, 3, 17));
        dialog.txtName()->setText(QStringLiteral(" 华东公司 "));
        dialog.cmdXPOK_Click();
        return dialog.result();
    });
    // The log-in that starts the set still ends without logging in, so the operator has to confirm
    // once more.
    EXPECT_FALSE(logIn(login, QStringLiteral("管理员")));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("账套启用成功!"));
    EXPECT_EQ(startRows(), (QList<QVariantList>{{1, QStringLiteral("2024")}, {2, QStringLiteral("3")}, {3, QStringLiteral("12")},
                                                {4, QStringLiteral("2024")}, {5, QStringLiteral("3")},
                                                {15, QStringLiteral("华东公司")}}));
    // The next log-in goes through, with the new start period.
    EXPECT_TRUE(logIn(login, QStringLiteral("管理员")));
    EXPECT_EQ(login.newSession().gCurrentPeriod, 3);
    EXPECT_EQ(login.newSession().gAccountSetName, QStringLiteral("华东公司"));
}

TEST_F(StartInfoTest, AFailedWriteLeavesNoRowAndNormalUsersAreNotAsked)
{
    // The trigger refuses only the row of type 15, the name. Year and month rows would be
    // accepted, so finding no rows afterwards shows that the start settings are written together
    // or not at all.
    db::Connection::open(newSet)->execute(
        QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON tblSystemInfo WHEN NEW.ftypeid = 15 "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    frmStockStartInfo dialog(newSet);
    dialog.txtName()->setText(QStringLiteral("公司"));
    dialog.cmdXPOK_Click();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("账套启用失败"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(startRows().isEmpty());
    // No handler is registered for the dialog in this test: both calls must return false without
    // asking, the first for a normal user on a set not yet started.
    EXPECT_FALSE(frmStockStartInfo::askWhenMissing(newSet, false, nullptr));
    EXPECT_FALSE(frmStockStartInfo::askWhenMissing(setPath(), true, nullptr));
}

// The start month typed and 启用's Alt key pressed at once, the focus still in the month: the
// set starts in the month typed.
TEST_F(StartInfoTest, TheSetStartsInTheMonthTypedBeforeTheAltKey)
{
    frmStockStartInfo dialog(newSet);
    dialog.txtName()->setText(QStringLiteral("华东公司"));
    dialog.DTPicker1()->setDate(QDate(2024, 3, 17));
    dialog.show();
    dialog.activateWindow();
    // Focus and Alt shortcuts work only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.DTPicker1()->setFocus(Qt::TabFocusReason);
    typeText(dialog.DTPicker1(), QStringLiteral("2023-11"));
    pressAltKey(Qt::Key_S);
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("账套启用成功!")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // November 2023 replaces the March 2024 set earlier, which proves the typed text was taken
    // before the rows were written.
    EXPECT_EQ(startRows().mid(0, 2), (QList<QVariantList>{{1, QStringLiteral("2023")}, {2, QStringLiteral("11")}}));
}

// The start month typed and Enter pressed: the month is taken and the focus goes on to the name,
// whose Enter goes on to 启用.
TEST_F(StartInfoTest, EnterAfterTheMonthMovesOnToTheName)
{
    frmStockStartInfo dialog(newSet);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.DTPicker1()->setFocus(Qt::TabFocusReason);
    // The month is typed without a dash here, and 202311 is read as November 2023 too.
    typeText(dialog.DTPicker1(), QStringLiteral("202311"));
    QTest::keyClick(dialog.DTPicker1(), Qt::Key_Return);
    EXPECT_EQ(dialog.DTPicker1()->date().year(), 2023);
    EXPECT_EQ(dialog.DTPicker1()->date().month(), 11);
    // An assertion, because the name typed next is meant for this box.
    ASSERT_EQ(QApplication::focusWidget(), dialog.txtName());
    typeText(dialog.txtName(), QStringLiteral("华东公司"));
    // Enter in the last box confirms, as 启用 does.
    QTest::keyClick(dialog.txtName(), Qt::Key_Return);
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("账套启用成功!")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(startRows().mid(0, 2), (QList<QVariantList>{{1, QStringLiteral("2023")}, {2, QStringLiteral("11")}}));
}

// Keyboard only: after "账套启用成功!" the log-in window has the keyboard again, on 确定, and
// Alt+O logs in as Alt+Q does; the password box never takes the letter.
TEST_F(StartInfoTest, TheLogInWindowTakesTheKeyboardBackAfterTheStartAndAnswersAltO)
{
    frmLogin login;
    login.show();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    login.txt(0)->setText(newSet);
    login.txt(1)->setText(QStringLiteral("管理员"));
    login.txt(2)->setFocus();
    prompts.onDialog(QStringLiteral("frmStockStartInfo"), [&login](QDialog& d) {
        auto& dialog = static_cast<frmStockStartInfo&>(d);
        dialog.txtName()->setText(QStringLiteral("华东公司"));
        // The keyboard leaves the log-in window while the dialog is open.
        login.cmdXPOK()->clearFocus();
        dialog.cmdXPOK_Click();
        return dialog.result();
    });
    // The dialog opens and closes inside this key press, so the checks below see the set already
    // started but nobody logged in.
    pressAltKey(Qt::Key_O);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("账套启用成功!"));
    EXPECT_FALSE(login.loggedIn());
    EXPECT_EQ(QApplication::activeWindow(), &login);
    EXPECT_EQ(QApplication::focusWidget(), login.cmdXPOK());
    EXPECT_TRUE(login.txt(2)->text().isEmpty());

    // Focus returns to the password box so that the second Alt+O could again leave its letter
    // there if the shortcut failed to take it.
    login.txt(2)->setFocus();
    pressAltKey(Qt::Key_O);
    EXPECT_TRUE(login.loggedIn());
    EXPECT_TRUE(login.txt(2)->text().isEmpty());
    EXPECT_EQ(login.newSession().gAccountSetName, QStringLiteral("华东公司"));
}

} // namespace
