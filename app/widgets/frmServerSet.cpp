/*
 * Shows a dialog of six line edits and turns what is typed there into the name of an account set
 * on a server. The constructor creates the edits and, when the current name is already a server's,
 * fills them from its parts. On OK, accept() asks refused() first; a problem is shown by refuse()
 * and the dialog stays open, otherwise the new name is composed from the fields and the current
 * name. The edits are reached through m_fields, indexed by the Field enum.
 */
#include "app/widgets/frmServerSet.h"

#include "app/widgets/ServerAddressCheck.h"
#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FieldText {
    const char16_t* label;
    const char16_t* hint;
};

// In the order the form shows them.
constexpr frmServerSet::Field kShown[] = {frmServerSet::Host,        frmServerSet::Port,     frmServerSet::StandbyHost,
                                          frmServerSet::StandbyPort, frmServerSet::Database, frmServerSet::Role};

// Role is served by the default branch, so a field added to the enum and to kShown without a case
// here would appear with the database user's label and hint.
FieldText textOf(frmServerSet::Field field)
{
    switch (field) {
    case frmServerSet::Host: return {u"服务器(&H)：", u"名称或地址，空白为本机"};
    case frmServerSet::Port: return {u"端口(&P)：", u"空白为 5432"};
    case frmServerSet::StandbyHost: return {u"备用服务器(&B)：", u"没有备用服务器时空白"};
    case frmServerSet::StandbyPort: return {u"备用端口(&O)：", u"空白为 5432"};
    case frmServerSet::Database: return {u"数据库(&D)：", u"账套所在的数据库"};
    default: return {u"数据库用户(&U)：", u"空白为当前系统用户"};
    }
}

} // namespace

frmServerSet::frmServerSet(const QString& current, QWidget* parent) : QDialog(parent), m_current(current)
{
    setObjectName(QStringLiteral("frmServerSet"));
    setWindowTitle(QStringLiteral("服务器上的账套"));
    auto* form = new QFormLayout;
    QWidget* previous = nullptr;
    for (const Field f : kShown) {
        // The index is the enum value, not the position on the form: Database is 2 in the enum but
        // comes fifth in kShown. An enum value missing from kShown would leave a null pointer that
        // later reads follow.
        m_fields[f] = new QLineEdit(this);
        m_fields[f]->setPlaceholderText(QString::fromUtf16(textOf(f).hint));
        m_fields[f]->setMinimumWidth(260);
        // Given a text, the form layout makes the label itself and ties it to the edit, so the
        // letter after & moves the focus there.
        form->addRow(QString::fromUtf16(textOf(f).label), m_fields[f]);
        // Chaining each edit to the one before makes Tab follow the order of kShown.
        if (previous)
            setTabOrder(previous, m_fields[f]);
        previous = m_fields[f];
    }
    // Any other current name leaves the fields blank, showing their hints. For a server name,
    // first() needs at least one server in the list.
    if (db::SetName::isServer(current)) {
        const db::SetName::ServerParts parts = db::SetName::partsOf(current);
        const QList<db::SetName::Server> servers = db::SetName::serversOf(current);
        m_fields[Host]->setText(servers.first().host);
        m_fields[Port]->setText(servers.first().port);
        if (servers.size() > 1) {
            m_fields[StandbyHost]->setText(servers.at(1).host);
            m_fields[StandbyPort]->setText(servers.at(1).port);
        }
        m_fields[Database]->setText(parts.database);
        m_fields[Role]->setText(parts.role);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmServerSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmServerSet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog is held at the size its layout asks for, so the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_fields[Host]->setFocus();
}

void frmServerSet::refuse(Field field, const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Warning);
    m_fields[field]->setFocus();
}

bool frmServerSet::refused()
{
    const bool standby = !m_fields[StandbyHost]->text().trimmed().isEmpty();
    // All the problems are worked out first and the earliest non-empty one is shown, so the order
    // of the rows decides what the operator sees: with a bad port and no database, only the port
    // is reported. Role has no row because blank is allowed.
    const struct {
        Field field;
        QString problem;
    } checks[] = {
        {Host, ServerAddressCheck::hostProblem(m_fields[Host]->text(), QStringLiteral("服务器"), standby)},
        {Port, ServerAddressCheck::portProblem(m_fields[Port]->text(), QStringLiteral("端口"))},
        {StandbyHost, ServerAddressCheck::hostProblem(m_fields[StandbyHost]->text(), QStringLiteral("备用服务器"), false)},
        {StandbyPort, ServerAddressCheck::portProblem(m_fields[StandbyPort]->text(), QStringLiteral("备用端口"))},
        {StandbyHost, !standby && !m_fields[StandbyPort]->text().trimmed().isEmpty()
                          ? QStringLiteral("填写了备用端口，却没有备用服务器：请填写备用服务器的名称或地址，或清空备用端口。")
                          : QString()},
        {Database, m_fields[Database]->text().trimmed().isEmpty() ? QStringLiteral("请输入账套所在的数据库名。") : QString()},
    };
    for (const auto& check : checks)
        if (!check.problem.isEmpty()) {
            refuse(check.field, check.problem);
            return true;
        }
    return false;
}

void frmServerSet::accept()
{
    // Returning without QDialog::accept() keeps the dialog open with the typed text, and m_setName
    // is left as it was.
    if (refused())
        return;
    QList<db::SetName::Server> servers = {{m_fields[Host]->text(), m_fields[Port]->text()}};
    if (!m_fields[StandbyHost]->text().trimmed().isEmpty())
        servers.append({m_fields[StandbyHost]->text(), m_fields[StandbyPort]->text()});
    // The name is stored before QDialog::accept(), because that call emits accepted(), and a slot
    // may read setName() at once.
    m_setName = db::SetName::withServers(m_current, servers, m_fields[Database]->text(), m_fields[Role]->text());
    QDialog::accept();
}
