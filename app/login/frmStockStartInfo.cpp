/*
 * Asks for the start month and name of an account set that has no start-up rows yet, and writes
 * them. askWhenMissing() decides whether the dialog is needed and runs it; its OK button leads
 * through cmdXPOK_Click() to startStock(), which does the writing. The check and the write each
 * borrow their own connection to the same set.
 */
#include "app/login/frmStockStartInfo.h"

#include "app/widgets/DialogButtons.h"
#include "app/login/StartInfo.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/DialogKeys.h"
#include "platform/ui/prompts/PromptService.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmStockStartInfo::frmStockStartInfo(const QString& accountSetFile, QWidget* parent)
    : QDialog(parent), m_file(accountSetFile), m_picker(new ui::DatePicker(this)), m_name(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmStockStartInfo"));
    setWindowTitle(QStringLiteral("账套属性设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_picker->setObjectName(QStringLiteral("DTPicker1"));
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM"));
    // The picker shows year and month only, but its date still has a day, which startStock()
    // leaves out.
    m_picker->setDate(QDate::currentDate());
    m_name->setObjectName(QStringLiteral("txtName"));
    m_name->setMinimumWidth(260);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账套启用期间："), m_picker);
    form->addRow(QStringLiteral("账套名称："), m_name);
    DialogButtons buttons(this);
    QPushButton* start = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("启用(&S)"));
    QPushButton* cancel = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("取消(&E)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(start, &QPushButton::clicked, this, &frmStockStartInfo::cmdXPOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::DialogKeys::install(this, start);
}

// Returns false without opening the set when the user is no administrator. A set that can't be
// reached or read also gives false, so a failed check shows no dialog and no message here.
bool frmStockStartInfo::askWhenMissing(const QString& accountSetFile, bool administrator, QWidget* parent)
{
    if (!administrator)
        return false;
    try {
        // The pointer's scope ends with the try block, so it is not held while the dialog waits
        // for the operator.
        db::ConnectionPtr c = db::SharedConnections::borrow(accountSetFile);
        if (!c || !StartInfo::missing(*c))
            return false;
    } catch (const db::DbError&) {
        return false;
    }
    frmStockStartInfo dialog(accountSetFile, parent);
    // The dialog's result is not looked at: a finished start and a cancel both return true.
    ui::prompts().exec(dialog);
    return true;
}

bool frmStockStartInfo::startStock()
{
    QString error;
    db::ConnectionPtr c = db::SharedConnections::borrow(m_file, &error);
    try {
        // A missing connection is turned into a DbError so that it ends in the same message as a
        // failed write.
        if (!c)
            throw db::DbError(error);
        // Only year and month are passed on: a picker date of 2024-05-17 is written as 2024 and 5.
        StartInfo::write(*c, m_picker->date().year(), m_picker->date().month(), m_name->text());
    } catch (const db::DbError& e) {
        ui::prompts().message(QStringLiteral("账套启用失败，未写入任何数据。\n") + e.message(), session().msgTitle,
                              ui::Icon::Warning);
        return false;
    }
    return true;
}

void frmStockStartInfo::cmdXPOK_Click()
{
    if (m_name->text().trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入账套名称!"), session().msgTitle, ui::Icon::Warning);
        m_name->setFocus();
        return;
    }
    // After a failure the dialog stays open with its entries, so the operator can try again.
    if (!startStock())
        return;
    ui::prompts().message(QStringLiteral("账套启用成功!"), session().msgTitle, ui::Icon::Information);
    accept();
}
