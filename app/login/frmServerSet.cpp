/*
 * Builds a four-field form for the parts of a server account set's name and joins them into a name
 * again on OK. The constructor fills the fields from the current name, and accept() reads them
 * back by the same index. accept() closes the dialog only when the port and the database pass
 * their checks, so setName() stays empty after a cancel.
 */
#include "app/login/frmServerSet.h"

#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmServerSet::frmServerSet(const QString& current, QWidget* parent) : QDialog(parent), m_current(current)
{
    setObjectName(QStringLiteral("frmServerSet"));
    setWindowTitle(QStringLiteral("服务器上的账套"));
    auto* form = new QFormLayout;
    const QString labels[] = {QStringLiteral("服务器(&H)："), QStringLiteral("端口(&P)："), QStringLiteral("数据库(&D)："),
                              QStringLiteral("数据库用户(&U)：")};
    const QString hints[] = {QStringLiteral("名称或地址，空白为本机"), QStringLiteral("空白为 5432"),
                             QStringLiteral("账套所在的数据库"), QStringLiteral("空白为当前系统用户")};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setPlaceholderText(hints[i]);
        m_fields[i]->setMinimumWidth(260);
        form->addRow(labels[i], m_fields[i]);
    }
    // A current name that is not a server's leaves the four fields empty, with only their hints
    // showing. The values stand in the order of m_fields.
    if (db::SetName::isServer(current)) {
        const db::SetName::ServerParts parts = db::SetName::partsOf(current);
        const QString values[] = {parts.host, parts.port, parts.database, parts.role};
        for (int i = 0; i < 4; ++i)
            m_fields[i]->setText(values[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmServerSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmServerSet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_fields[0]->setFocus();
}

void frmServerSet::accept()
{
    const QString port = m_fields[1]->text().trimmed();
    bool numeric = false;
    const int portNumber = port.toInt(&numeric);
    // An empty port passes and leaves the default in force. "54a" fails in toInt; "0" and "65536"
    // convert but fall outside the range.
    if (!port.isEmpty() && (!numeric || portNumber < 1 || portNumber > 65535)) {
        ui::prompts().message(QStringLiteral("端口应是 1 到 65535 之间的数字，空白表示默认的 5432。"), session().msgTitle,
                              ui::Icon::Warning);
        m_fields[1]->setFocus();
        return;
    }
    if (m_fields[2]->text().trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入账套所在的数据库名。"), session().msgTitle, ui::Icon::Warning);
        m_fields[2]->setFocus();
        return;
    }
    // m_current goes in as the base for the new name. The result must be stored before
    // QDialog::accept(), which ends the dialog and lets the caller read setName().
    m_setName = db::SetName::withServer(m_current, m_fields[0]->text(), port, m_fields[2]->text(), m_fields[3]->text());
    QDialog::accept();
}
