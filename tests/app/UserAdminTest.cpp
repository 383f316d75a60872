/*
 * Drives the user list window, its add dialog and the password change dialog as an operator would,
 * and checks the messages shown and the rows left in the database. A test first queues a dialog
 * handler or an answer in prompts, then calls the window's method or runs the menu command that
 * uses it, and last reads the message and the tables. The order matters because the dialog runs
 * inside that call. Where a password is at stake, the real log-in check shows whether it works.
 */
#include "MainWindowFixture.h"

#include "app/login/LoginCheck.h"
#include "app/users/UserAdmin.h"
#include "app/users/frmChangePassword.h"
#include "app/users/frmInsertUser.h"
#include "app/users/frmUser.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/InjectedFault.h"
#include "platform/ui/widgets/KeyedToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class UserAdminTest : public MainWindowFixture {
protected:
    // Asks the real log-in check instead of comparing stored text, so a password counts as changed
    // when it opens the set. The date is fixed, so the day the test runs is not passed in.
    bool logsIn(const QString& name, const QString& password)
    {
        return LoginCheck::run(setPath(), name, password, session(), QDate(2024, 5, 20)).ok;
    }

    // Searches column 1 for the name, starting below row 0, and returns -1 when the user is not
    // listed, so callers can also test for absence.
    int rowOf(frmUser& window, const QString& name)
    {
        for (int row = 1; row < window.vsf1()->rowCount(); ++row)
            if (window.vsf1()->text(row, 1) == name)
                return row;
        return -1;
    }

    // Adds a user through the add dialog as an administrator types it.
    void addThroughDialog(frmUser& window, const QString& name, const QString& pw, const QString& repeat, int typeIndex)
    {
        // Queued before addUser(), which opens the dialog and runs this handler in the operator's
        // place.
        prompts.onDialog(QStringLiteral("frmInsertUser"), [=](QDialog& d) {
            auto& dialog = static_cast<frmInsertUser&>(d);
            dialog.txt(0)->setText(name);
            dialog.txt(1)->setText(pw);
            dialog.txt(2)->setText(repeat);
            dialog.Combo1()->setCurrentIndex(typeIndex);
            dialog.cmdXPOK_Click();
            // cmdXPOK_Click has already saved or refused by now, so Rejected is returned even for
            // an add that went through.
            return int(QDialog::Rejected);
        });
        window.addUser();
    }
};

TEST_F(UserAdminTest, AddedUsersTakeCounterIdsTrimmedNamesAndHashedPasswords)
{
    frmUser window;
    addThroughDialog(window, QStringLiteral("  张三 "), QStringLiteral(" pw1 "), QStringLiteral(" pw1 "), 1);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功！"));
    addThroughDialog(window, QStringLiteral("李四"), QString(), QString(), 0);
    // The set starts with one user, so the two adds take ids 2 and 3. The counter holds the last
    // id given out, 3, not the next free one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fuserid FROM tblUser WHERE fusername = '张三'")).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fuserid FROM tblUser WHERE fusername = '李四'")).toInt(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblUser'")).toInt(), 3);
    // An argon2id text carries its own salt, so the test looks at the prefix and leaves the proof
    // of the password to the log-in below.
    const QString stored = db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = 2")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$")));
    // No password is stored as no text, not as the hash of an empty one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = 3")).toString(), QString());
    // Typed with blanks, the password is the one without them.
    EXPECT_TRUE(logsIn(QStringLiteral("张三"), QStringLiteral("pw1")));
    // An administrator with no password logs in to a file set; to a server set only as its
    // owner's first log-in, which sets his password.
    const LoginCheck::Outcome noPassword = LoginCheck::run(setPath(), QStringLiteral("李四"), QString(), session(), QDate(2024, 5, 20));
    EXPECT_TRUE(noPassword.ok) << noPassword.message.toStdString();
    EXPECT_EQ(noPassword.needsFirstPassword, onServer());
    EXPECT_NE(rowOf(window, QStringLiteral("李四")), -1);
    EXPECT_EQ(window.vsf1()->text(rowOf(window, QStringLiteral("张三")), 2), QStringLiteral("普通用户"));

    // The name is compared after trimming, so " 张三 " is a duplicate and blanks alone count as
    // empty. The two passwords are compared as typed: "abc" and "abc " differ here, although an
    // accepted password loses its outer blanks.
    const struct { const char* name; const char* pw; const char* repeat; const char* refusal; } refused[] = {
        {" 张三 ", "", "", "用户名称已经存在！"},
        {"   ", "", "", "用户名称不能为空！"},
        {"王五", "abc", "abc ", "两次输入的密码不一致！"},
    };
    for (const auto& r : refused) {
        addThroughDialog(window, QString::fromUtf8(r.name), QString::fromUtf8(r.pw), QString::fromUtf8(r.repeat), 1);
        EXPECT_EQ(prompts.lastMessage(), QString::fromUtf8(r.refusal));
    }
    // One user from the start and the two added above; the three refused adds left no row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt(), 3);
}

// A user added without a look at the group gets the least rights, not every right.
TEST_F(UserAdminTest, AUserAddedWithoutChoosingAGroupIsANormalUser)
{
    frmUser window;
    // The handler leaves Combo1 alone, so the type saved is the one the dialog itself selected.
    prompts.onDialog(QStringLiteral("frmInsertUser"), [](QDialog& d) {
        auto& dialog = static_cast<frmInsertUser&>(d);
        EXPECT_EQ(dialog.Combo1()->currentText(), QStringLiteral("普通用户"));
        EXPECT_EQ(dialog.Combo1()->itemText(0), QStringLiteral("系统管理员")) << "the list keeps its order";
        dialog.txt(0)->setText(QStringLiteral("赵六"));
        dialog.cmdXPOK_Click();
        return int(QDialog::Rejected);
    });
    window.addUser();
    // The place in the list is not the stored type: 普通用户 comes second in the list but is saved as
    // 0.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fusertype FROM tblUser WHERE fusername = '赵六'")).toInt(), 0);
}

TEST_F(UserAdminTest, DeletingRefusesUsedAndLoggedInUsersAndTakesTheGrantsAlong)
{
    int wang = 0;
    int zhao = 0;
    {
        wang = UserAdmin::addUser(db(), QStringLiteral("王"), QString(), 0);
        zhao = UserAdmin::addUser(db(), QStringLiteral("赵"), QString(), 0);
    }
    // Two grants give the delete something to take along; without them the count of 0 further down
    // would prove nothing.
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, 11), (?, 42)"),
                 {zhao, zhao});
    // Being the checker of a single stock bill is enough to make 王 a used user.
    db().execute(QStringLiteral("UPDATE icstockbill SET fchecker = ? WHERE finterid = (SELECT min(finterid) FROM icstockbill)"),
                 {wang});
    frmUser window;

    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("管理员")));
    window.deleteUser();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("当前登陆的用户不能删除！"));

    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("王")));
    // The operator agrees, and the delete is still refused because of the bill.
    prompts.answer(ui::Answer::Yes);
    window.deleteUser();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("该用户在库存单据中已经使用,不能删除"));

    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("赵")));
    prompts.answer(ui::Answer::No);
    window.deleteUser();
    EXPECT_NE(rowOf(window, QStringLiteral("赵")), -1);
    prompts.answer(ui::Answer::Yes);
    window.deleteUser();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("删除用户成功！"));
    EXPECT_EQ(rowOf(window, QStringLiteral("赵")), -1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?"), {zhao}).toInt(), 0);

    // The window stays open while a normal user logs in, so the refusals below show that the
    // rights follow the present session, not the one the window was opened in.
    logIn(wang, QStringLiteral("王"), 0, QString());
    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("王")));
    window.deleteUser();
    window.addUser();
    prompts.answer(ui::Answer::Yes);
    window.MenuResetPassword_Click();
    window.MenuFP_Click();
    // Four commands give five messages, since clearing a password asks its question before it
    // refuses. That is also why a Yes was queued for it.
    EXPECT_EQ(prompts.messages().mid(prompts.messages().size() - 5),
              (QStringList{QStringLiteral("请用系统管理员登陆来删除用户！"), QStringLiteral("请用系统管理员登陆来增加用户！"),
                           QStringLiteral("确定要清除吗?"), QStringLiteral("请用系统管理员登陆来清除密码！"),
                           QStringLiteral("请用系统管理员登陆来分配权限！")}));
}

TEST_F(UserAdminTest, ClearedPasswordIsEmptyAndAdministratorsGetNoRights)
{
    const int id = UserAdmin::addUser(db(), QStringLiteral("钱"), QStringLiteral("x"), 0);
    frmUser window;
    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("钱")));
    prompts.answer(ui::Answer::Yes);
    window.MenuResetPassword_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("密码清除成功!"));
    // With the password cleared, this normal user gets into a file set but not into a server set.
    EXPECT_EQ(logsIn(QStringLiteral("钱"), QString()), !onServer());
    EXPECT_EQ(id, 2);

    window.vsf1()->setCurrentRow(rowOf(window, QStringLiteral("管理员")));
    window.MenuFP_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("系统管理员无需分配权限！"));
}

TEST_F(UserAdminTest, PasswordChangeIsOneUpdateThatAFailureLeavesUndone)
{
    const int id = UserAdmin::addUser(db(), QStringLiteral("孙"), QStringLiteral("old"), 0);
    logIn(id, QStringLiteral("孙"), 0, QString());
    // Makes one attempt through the main window's menu command and returns the last message, so
    // each check below reads as input and outcome.
    const auto change = [&](const QString& oldPw, const QString& next, const QString& repeat) {
        prompts.onDialog(QStringLiteral("frmChangePassword"), [=](QDialog& d) {
            auto& dialog = static_cast<frmChangePassword&>(d);
            dialog.txt(0)->setText(oldPw);
            dialog.txt(1)->setText(next);
            dialog.txt(2)->setText(repeat);
            dialog.cmdXPOK_Click();
            return dialog.result();
        });
        mainWindow().run(QStringLiteral("MenuUpdatePassword"));
        return prompts.lastMessage();
    };
    EXPECT_EQ(change(QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("a ")), QStringLiteral("两次输入的密码不一致！"));
    prompts.onDialog(QStringLiteral("frmChangePassword"), [](QDialog& d) {   // Enter in the last box confirms
        auto& dialog = static_cast<frmChangePassword&>(d);
        // The old password box stays empty, yet the message is about the repeat: the two new
        // entries are compared before the old password is checked.
        dialog.txt(1)->setText(QStringLiteral("x"));
        dialog.txt(2)->setText(QStringLiteral("y"));
        QTest::keyClick(dialog.txt(2), Qt::Key_Return);
        return dialog.result();
    });
    mainWindow().run(QStringLiteral("MenuUpdatePassword"));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("两次输入的密码不一致！"));
    EXPECT_EQ(change(QStringLiteral("wrong"), QStringLiteral("a"), QStringLiteral("a")), QStringLiteral("旧密码输入错误！"));

    {
        // The fault lasts as long as this block, so the update fails here and the same kind of
        // change succeeds after it.
        const testing_support::InjectedFault fault(db(), QStringLiteral("tblUser"), QStringLiteral("UPDATE"), QString(),
                                                   QStringLiteral("disk full"));
        EXPECT_TRUE(change(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")).startsWith(QStringLiteral("修改密码失败")));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fusertype FROM tblUser WHERE fuserid = ?"), {id}).toInt(), 0);
        EXPECT_TRUE(logsIn(QStringLiteral("孙"), QStringLiteral("old")));
    }
    // Outer blanks are dropped from the old and the new password alike: " old" is accepted, and
    // "new " then logs in as "new".
    EXPECT_EQ(change(QStringLiteral(" old"), QStringLiteral("new "), QStringLiteral("new ")), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(logsIn(QStringLiteral("孙"), QStringLiteral("new")));
    EXPECT_FALSE(logsIn(QStringLiteral("孙"), QStringLiteral("old")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fusername FROM tblUser WHERE fuserid = ?"), {id}).toString(), QStringLiteral("孙"));
}

} // namespace
