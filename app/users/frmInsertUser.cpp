/*
 * Adds users to the account set one after another. Each confirmed entry is checked, saved through
 * UserAdmin::addUser and reported to the m_added callback; the dialog then clears its text boxes
 * and stays open for the next user until it is closed.
 */
#include "app/users/frmInsertUser.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/DialogButtons.h"
#include "app/users/UserAdmin.h"
#include "platform/ui/input/EnterMovesFocus.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmInsertUser::frmInsertUser(std::function<void()> added, QWidget* parent)
    : QDialog(parent), m_added(std::move(added))
{
    setObjectName(QStringLiteral("frmInsertUser"));
    setWindowTitle(QStringLiteral("新建用户"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The loop variable is a reference to the pointer, so each new box is stored in m_txt itself.
    // Creating them in index order also sets the Tab order.
    for (QLineEdit*& edit : m_txt)
        edit = new QLineEdit(this);
    // Made after the boxes, so that Enter and Tab reach it after them.
    m_combo = new QComboBox(this);
    m_txt[0]->setMinimumWidth(220);
    m_txt[1]->setEchoMode(QLineEdit::Password);
    m_txt[2]->setEchoMode(QLineEdit::Password);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    // Each entry carries its type number as data, because the position differs from it: type 1
    // stands at index 0 and type 0 at index 1. Hence findData() below and currentData() when
    // saving.
    m_combo->addItem(UserAdmin::typeName(1), 1);
    m_combo->addItem(UserAdmin::typeName(0), 0);
    // A new user starts with the least rights: the administrator chooses to grant them all.
    m_combo->setCurrentIndex(m_combo->findData(0));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), m_txt[0]);
    form->addRow(QStringLiteral("密  码："), m_txt[1]);
    form->addRow(QStringLiteral("确认密码："), m_txt[2]);
    form->addRow(QStringLiteral("用户组："), m_combo);
    DialogButtons buttons(this);
    QPushButton* ok = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("确定(&Q)"));
    QPushButton* close = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("关闭(&E)"));
    // Enter goes from box to box; on the last, the user group, it confirms.
    ui::EnterMovesFocus::install(this, {m_txt[0], m_txt[1], m_txt[2], m_combo}, ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_txt[0]->setFocus();
    connect(ok, &QPushButton::clicked, this, &frmInsertUser::cmdXPOK_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void frmInsertUser::cmdXPOK_Click()
{
    // Trimmed before the test, so a name of spaces alone is refused as empty.
    const QString name = m_txt[0]->text().trimmed();
    if (name.isEmpty()) {
        ui::prompts().message(QStringLiteral("用户名称不能为空！"), session().msgTitle, ui::Icon::Warning);
        m_txt[0]->setFocus();
        return;
    }
    if (m_txt[1]->text() != m_txt[2]->text()) {
        ui::prompts().message(QStringLiteral("两次输入的密码不一致！"), session().msgTitle, ui::Icon::Warning);
        m_txt[1]->setFocus();
        m_txt[1]->selectAll();
        return;
    }
    // Set by addUser inside the call. If the work fails the handler returns before looking at it,
    // so a 0 seen afterwards means that the name is taken.
    int id = 0;
    const int type = m_combo->currentData().toInt();
    if (!onAccountSet(QStringLiteral("新建用户失败，用户未保存。"),
                      [&](db::Connection& c) { id = UserAdmin::addUser(c, name, m_txt[1]->text(), type); }))
        return;
    if (id == 0) {
        ui::prompts().message(QStringLiteral("用户名称已经存在！"), session().msgTitle, ui::Icon::Critical);
        m_txt[0]->setFocus();
        return;
    }
    ui::prompts().message(QStringLiteral("数据保存成功！"), session().msgTitle, ui::Icon::Information);
    // Only the text boxes are cleared; the user group stays as chosen and applies to the next user
    // unless it is changed.
    for (QLineEdit* edit : m_txt)
        edit->clear();
    m_txt[0]->setFocus();
    // The callback may be left empty, and calling an empty std::function throws. It runs once for
    // each user saved, not when the dialog closes.
    if (m_added)
        m_added();
}
