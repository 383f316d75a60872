/*
 * Asks for a database password in a small modal window and hands it to ServerPasswords.
 * askWhenWanted is the way in: it decides whether to ask, runs the dialog and remembers the
 * answer, and its true result tells the caller that a password has been stored. accept keeps the
 * window open until something is typed.
 */
#include "app/widgets/frmServerPassword.h"

#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmServerPassword::frmServerPassword(const QString& setName, bool refused, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmServerPassword"));
    setWindowTitle(QStringLiteral("数据库用户的密码"));
    // The wording is the only thing `refused` changes; it tells the operator why the question
    // comes again.
    const QString asked = refused ? QStringLiteral("数据库服务器拒绝了刚才的密码，请重新输入数据库用户的密码：")
                                  : QStringLiteral("数据库服务器要求输入数据库用户的密码：");
    auto* text = new QLabel(asked + QStringLiteral("\n%1\n（密码只在本次运行中使用，不会被保存。）").arg(setName), this);
    text->setWordWrap(true);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    m_password->setFocus();
}

bool frmServerPassword::askWhenWanted(const QString& setName, bool again, QWidget* parent)
{
    // Without a server set, or without a request for its password, no window opens.
    if (!db::SetName::isServer(setName) || !db::ServerPasswords::wasAskedFor(setName))
        return false;
    frmServerPassword dialog(setName, again, parent);
    // Cancelling stores nothing, so whatever ServerPasswords held for the set is left as it was.
    if (ui::prompts().exec(dialog) != QDialog::Accepted || dialog.password().isEmpty())
        return false;
    db::ServerPasswords::remember(setName, dialog.password());
    return true;
}

QString frmServerPassword::password() const
{
    return m_password->text();
}

// Both the OK button and Enter end here. On an empty box the return skips QDialog::accept, so the
// window stays open with the cursor back in the box; the text is not trimmed, so blanks count as a
// password.
void frmServerPassword::accept()
{
    if (m_password->text().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入数据库用户的密码。不输入密码就不能打开服务器上的账套；不打开请按“取消”。"),
                              session().msgTitle, ui::Icon::Warning);
        m_password->setFocus();
        return;
    }
    QDialog::accept();
}
