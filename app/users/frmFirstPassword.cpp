/*
 * Asks for a new password twice and accepts once it is not empty and both boxes agree. Nothing is
 * stored here: the caller reads password() after the dialog is accepted, and cancelling rejects
 * it.
 */
#include "app/users/frmFirstPassword.h"

#include "app/widgets/DialogButtons.h"
#include "app/widgets/PasswordBoxes.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/ui/prompts/PromptService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmFirstPassword::frmFirstPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFirstPassword"));
    setWindowTitle(QStringLiteral("设置管理员密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* text = new QLabel(QStringLiteral("服务器上的账套不能以空密码登陆。这是管理员的第一次登陆，\n"
                                           "请为管理员设置密码，以后登陆时输入它："),
                            this);
    auto* form = new QFormLayout;
    const QList<QLineEdit*> boxes = addPasswordBoxes(this, form, {QStringLiteral("新密码："), QStringLiteral("密码确认：")});
    for (int i = 0; i < 2; ++i)
        m_txt[i] = boxes.at(i);
    DialogButtons buttons(this);
    QPushButton* ok = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    ui::EnterMovesFocus::install(this, {m_txt[0], m_txt[1]}, ok);
    QPushButton* cancel = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &frmFirstPassword::cmdXPOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmFirstPassword::password() const
{
    // Reading the first box is enough, since cmdXPOK_Click() accepts only when both hold the same
    // text. Spaces at either end are not part of the password.
    return m_txt[0]->text().trimmed();
}

void frmFirstPassword::cmdXPOK_Click()
{
    // Tested before the comparison, because two empty boxes would agree with each other. As
    // password() trims, a text of spaces alone is refused here too.
    if (password().isEmpty()) {
        ui::prompts().message(QStringLiteral("密码不能为空！"), windowTitle(), ui::Icon::Warning);
        m_txt[0]->setFocus();
        return;
    }
    // Compares the raw texts, so a trailing space in one box alone counts as a difference.
    if (m_txt[0]->text() != m_txt[1]->text()) {
        ui::prompts().message(QStringLiteral("两次输入的密码不一致！"), windowTitle(), ui::Icon::Critical);
        m_txt[1]->setFocus();
        return;
    }
    accept();
}
