/*
 * Shows a dialog that backs up the logged-in set to a file whose name it proposes from the set's
 * name and today's date. The box can be typed into or filled by the browse button, and both start
 * from proposedName. The click handler completes the typed name, runs the backup and shows its
 * outcome, leaving the dialog open so that another name can be tried.
 */
#include "app/accountset/frmBackupRestore.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/widgets/DialogButtons.h"
#include "app/widgets/FilePathRow.h"
#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmBackupRestore::frmBackupRestore(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackupRestore"));
    setWindowTitle(QStringLiteral("账套备份"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The browse function runs at each click, so it proposes a name from the date and session of
    // that moment.
    m_target = new FilePathRow(QStringLiteral("ImgSeek"), [] {
        ui::FileRequest request;
        request.title = session().msgTitle + QStringLiteral("数据库备份");
        request.filter = QStringLiteral("(%1数据库备份)*.qvb|*.qvb").arg(session().msgTitle);
        request.suggestedName = proposedName();
        // A backup never replaces a file; the backup itself refuses an existing name.
        request.confirmOverwrite = false;
        return AccountSetFiles::withExtension(ui::prompts().saveExport(request), QStringLiteral("qvb"));
    }, this, FilePathRow::Typing::Allowed);
    proposeName();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账套文件："), m_target);
    DialogButtons buttons(this);
    QPushButton* backup = buttons.add(QStringLiteral("cmdXPClose"), QStringLiteral("备份(&B)"));
    QPushButton* close = buttons.add(QStringLiteral("FlatButton1"), QStringLiteral("关闭(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row());
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(backup, &QPushButton::clicked, this, &frmBackupRestore::cmdXPClose_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog opens in the path with the proposed name selected: a name typed replaces it and
// keeps the folder and the extension.
void frmBackupRestore::proposeName()
{
    const QString path = QDir::toNativeSeparators(proposedName());
    QLineEdit* box = m_target->box();
    box->setText(path);
    // In C:\Data\Firm20240305.qvb the last separator is at 7, so the selection starts at 8 and
    // covers the 12 characters before .qvb. Without a separator lastIndexOf gives -1 and the start
    // is 0.
    const qsizetype name = path.lastIndexOf(QDir::separator()) + 1;
    box->setSelection(int(name), int(QFileInfo(path).completeBaseName().size()));
    box->setFocus();
}

// The set's name and today's date, beside the set; in the operator's documents folder where the
// set lies in the program's folder, which the operator only reads, or on a server.
QString frmBackupRestore::proposedName()
{
    const QString set = session().stockFile();
    const bool onServer = db::SetName::isServer(set);
    // completeBaseName cuts off only the last extension, so a set file Firm.2024.qv keeps
    // Firm.2024 as its name.
    const QString name = onServer ? db::SetName::databaseOf(set) : QFileInfo(set).completeBaseName();
    const QString beside = onServer ? QString() : QFileInfo(set).absolutePath();
    const bool inProgramFolder = QDir(beside) == QDir(session().gAppPath);
    // For a server set the folder beside it is empty and means nothing, so onServer alone decides,
    // whatever the comparison with the program's folder gave.
    const QString folder = onServer || inProgramFolder ? ui::documentsFolder() : beside;
    // Firm.qv on 5 March 2024 gives Firm20240305.qvb. A second backup on the same day is proposed
    // the same name, so the operator has to change it.
    return QDir(folder).filePath(name + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".qvb"));
}

void frmBackupRestore::cmdXPClose_Click()
{
    const QString target = AccountSetFiles::typedTarget(m_target->path(), QStringLiteral("qvb"));
    if (target.isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入要备份的文件名！"), session().msgTitle, ui::Icon::Warning);
        m_target->box()->setFocus();
        return;
    }
    // Puts the completed name back into the box, so the operator sees the file that the backup is
    // really asked to write.
    m_target->box()->setText(QDir::toNativeSeparators(target));
    AccountSetFiles::Result result;
    {
        // The inner block ends the busy cursor before the message box opens.
        ui::BusyCursor busy;
        result = AccountSetFiles::backup(session().stockFile(), target);
    }
    ui::prompts().message(result.message, session().msgTitle, result.icon);
}
