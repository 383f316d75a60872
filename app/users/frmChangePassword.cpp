/*
 * Takes the old password and the new one typed twice, and has UserAdmin::changePassword replace it
 * for the logged-in user. The dialog is accepted only after the change has succeeded; on a failure
 * it stays open with what was typed.
 */
#include "app/users/frmChangePassword.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/DialogButtons.h"
#include "app/widgets/PasswordBoxes.h"
#include "app/users/UserAdmin.h"
#include "platform/ui/input/EnterMovesFocus.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmChangePassword::frmChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改用户密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* form = new QFormLayout;
    // The boxes are used in the order of these labels: m_txt[0] is the old password, 1 the new
    // one, 2 its confirmation.
    const QList<QLineEdit*> boxes =
        addPasswordBoxes(this, form, {QStringLiteral("旧密码："), QStringLiteral("新密码："), QStringLiteral("密码确认：")});
    for (int i = 0; i < 3; ++i)
        m_txt[i] = boxes.at(i);
    DialogButtons buttons(this);
    QPushButton* ok = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    ui::EnterMovesFocus::install(this, {m_txt[0], m_txt[1], m_txt[2]}, ok);
    QPushButton* cancel = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &frmChangePassword::cmdXPOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmChangePassword::cmdXPOK_Click()
{
    // Checked before the account set is touched. The texts are compared untrimmed, so "ab" and "ab
    // " are refused although changePassword trims what it is given.
    if (m_txt[1]->text() != m_txt[2]->text()) {
        ui::prompts().message(QStringLiteral("两次输入的密码不一致！"), session().msgTitle, ui::Icon::Critical);
        m_txt[1]->setFocus();
        return;
    }
    // Keeps two outcomes apart: onAccountSet returning false means the work itself failed, while
    // false left here after it succeeded means the old password did not match.
    bool changed = false;
    if (!onAccountSet(QStringLiteral("修改密码失败，原密码仍然有效。"), [&](db::Connection& c) {
            changed = UserAdmin::changePassword(c, session().loginUserId(), m_txt[0]->text(), m_txt[1]->text());
        }))
        return;
    if (!changed) {
        ui::prompts().message(QStringLiteral("旧密码输入错误！"), session().msgTitle, ui::Icon::Critical);
        m_txt[0]->setFocus();
        return;
    }
    ui::prompts().message(QStringLiteral("密码修改成功！"), session().msgTitle, ui::Icon::Information);
    accept();
}
