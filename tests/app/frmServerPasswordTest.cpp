#include "app/widgets/frmServerPassword.h"
#include "tests/support/AccountSetFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using frmServerPasswordTest = testing_support::AccountSetFixture;

// The password window worked from the keyboard: it opens in its box, Enter gives what was
// typed, spaces and all, and Escape leaves it; Enter on an empty box says what is missing and
// waits for the password.
TEST_F(frmServerPasswordTest, TheKeyboardTypesConfirmsOrLeavesAndAnEmptyBoxIsNotTaken)
{
    struct Case {
        const char* typed;
        Qt::Key key;
        bool open;          // still asking after the key
        int result;
    };
    const Case cases[] = {
        {" pa ss ", Qt::Key_Return, false, QDialog::Accepted},
        {"pw", Qt::Key_Enter, false, QDialog::Accepted},
        {"pw", Qt::Key_Escape, false, QDialog::Rejected},
        {"", Qt::Key_Return, true, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed [") + c.typed + "], key " + std::to_string(c.key));
        prompts.clear();
        frmServerPassword dialog(QStringLiteral("postgresql://shop_clerk@shop-server/shop"), false);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), dialog.passwordBox());
        QTest::keyClicks(dialog.passwordBox(), QString::fromUtf8(c.typed));
        QTest::keyClick(dialog.passwordBox(), c.key);
        EXPECT_EQ(dialog.isVisible(), c.open);
        EXPECT_EQ(dialog.result(), c.result);
        if (c.result == QDialog::Accepted)
            EXPECT_EQ(dialog.password(), QString::fromUtf8(c.typed));
        if (c.open) {
            EXPECT_EQ(prompts.messages(),
                      QStringList{QStringLiteral("请输入数据库用户的密码。不输入密码就不能打开服务器上的账套；不打开请按“取消”。")});
            EXPECT_EQ(QApplication::focusWidget(), dialog.passwordBox());
        } else {
            EXPECT_TRUE(prompts.messages().isEmpty());
        }
    }
}

} // namespace
