/*
 * Restores a backup file over another account-set file or into a database on a server. The source
 * and target rows hold the choice, and the target box takes either a file path or a server set's
 * name, told apart later by SetName::isServer. A click on restore checks that both are filled,
 * then restoreFile refuses, connects, confirms and restores in that order. Only a successful
 * restore records the target and closes the dialog.
 */
#include "app/accountset/frmBackupRestore1.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/widgets/frmServerPassword.h"
#include "app/widgets/frmServerSet.h"
#include "app/widgets/DialogButtons.h"
#include "app/widgets/FilePathRow.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by both browse buttons. Overwriting is not confirmed here because restoreFile puts that
// question itself, also for a path chosen earlier.
ui::FileRequest request(const QString& filter)
{
    ui::FileRequest r;
    r.title = session().msgTitle + QStringLiteral("数据恢复");
    r.filter = filter;
    r.startDir = ui::documentsFolder();
    r.confirmOverwrite = false;
    return r;
}

} // namespace

frmBackupRestore1::frmBackupRestore1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackupRestore1"));
    setWindowTitle(QStringLiteral("账套恢复"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_source = new FilePathRow(QStringLiteral("ImgSeek"), [] {
        return ui::prompts().openFile(request(QStringLiteral("(数据库)*.qvb *.qv|*.qvb;*.qv")));
    }, this);
    // Uses the save dialog, since the restored set may go into a file that does not exist yet.
    m_target = new FilePathRow(QStringLiteral("Image1"), [] {
        return AccountSetFiles::withExtension(ui::prompts().saveFile(request(QStringLiteral("(数据库)*.qv|*.qv"))),
                                              QStringLiteral("qv"));
    }, this);
    m_server = new QPushButton(QStringLiteral("服务器(&S)"), this);
    m_server->setObjectName(QStringLiteral("ImgServer"));
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(m_target, 1);
    targetRow->addWidget(m_server);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("备份文件："), m_source);
    form->addRow(QStringLiteral("恢复后账套文件："), targetRow);
    DialogButtons buttons(this);
    QPushButton* restore = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("恢复(&R)"));
    QPushButton* close = buttons.add(QStringLiteral("FlatButton1"), QStringLiteral("关闭(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(restore, &QPushButton::clicked, this, &frmBackupRestore1::cmdXPClose_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_server, &QPushButton::clicked, this, &frmBackupRestore1::ImgServer_Click);
}

void frmBackupRestore1::ImgServer_Click()
{
    // The dialog starts from what the target box holds; when it is cancelled the box keeps its
    // text.
    frmServerSet dialog(m_target->path(), this);
    if (ui::prompts().exec(dialog) == QDialog::Accepted)
        m_target->box()->setText(dialog.setName());
}

bool frmBackupRestore1::serverReached(const QString& target)
{
    QString error;
    // The first try runs with again false. If it fails and askWhenWanted returns true, the next
    // try runs with again true, and so on until a connection opens or askWhenWanted returns false.
    for (bool again = false;; again = true) {
        {
            // The busy cursor lasts for the attempt only and is gone before a password dialog can
            // appear.
            ui::BusyCursor busy;
            // The connection is not kept: opening it only shows that the server can be reached,
            // and the restore is given the target's name, not this connection.
            if (db::Connection::open(target, &error, db::Connection::OpenMode::CreateIfMissing))
                return true;
        }
        if (!frmServerPassword::askWhenWanted(target, again, this))
            break;
    }
    // The text in error comes from the last attempt, the one after which no further try was made.
    ui::prompts().message(QStringLiteral("恢复未完成，服务器上的账套未作更改。") + error, session().msgTitle, ui::Icon::Warning);
    return false;
}

bool frmBackupRestore1::restoreFile()
{
    const QString target = m_target->path();
    // A value here means refusal; an empty optional lets the restore go on. This comes before the
    // server is contacted or the operator is asked anything.
    if (const std::optional<AccountSetFiles::Result> refused =
            AccountSetFiles::refusedRestore(m_source->path(), target, session().stockFile())) {
        ui::prompts().message(refused->message, session().msgTitle, refused->icon);
        return false;
    }
    const bool onServer = db::SetName::isServer(target);
    // The server is reached, with the password it asks for, before the backup is read through.
    if (onServer && !serverReached(target))
        return false;
    const QString question =
        onServer ? QStringLiteral("恢复将用备份文件的内容替换服务器上数据库“%1”中的全部内容（其中原有的账套数据都将删除）。是否继续?")
                       .arg(db::SetName::databaseOf(target))
                 : QStringLiteral("账套文件已经存在,是否覆盖?");
    // A server target brings the question each time, because the whole content of the database is
    // replaced. A file target brings it only if the file exists, so a new file is written without
    // asking.
    if ((onServer || QFileInfo(target).isFile())
        && ui::prompts().message(question, session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    AccountSetFiles::Result result;
    {
        ui::BusyCursor busy;
        result = AccountSetFiles::restore(m_source->path(), target, session().stockFile());
    }
    // Success and failure are both told here, so the caller only needs the returned flag.
    ui::prompts().message(result.message, session().msgTitle, result.icon);
    return result.ok;
}

void frmBackupRestore1::cmdXPClose_Click()
{
    if (m_source->path().isEmpty()) {
        ui::prompts().message(QStringLiteral("请选择备份文件！"), session().msgTitle, ui::Icon::Warning);
        m_source->box()->setFocus();
        return;
    }
    if (m_target->path().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入账套文件名！"), session().msgTitle, ui::Icon::Warning);
        m_target->box()->setFocus();
        return;
    }
    // The reason has been shown already; the dialog stays open with both paths in place for
    // another try.
    if (!restoreFile())
        return;
    // Set before accept, so that whoever waits for the dialog to close finds the restored set's
    // name.
    m_restored = m_target->path();
    accept();
}
