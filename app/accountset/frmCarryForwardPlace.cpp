/*
 * Asks where the full copy made before a carry-forward should go: a new database on the server or
 * a file. Two radio buttons hold the choice, and typing into a box selects its button, so button
 * and box stay in step. showChoice describes the current choice in words as it changes. accept
 * closes the dialog only after databaseChosen or fileChosen has found the place usable; the
 * copying itself is left to the caller, who reads toDatabase, database and file.
 */
#include "app/accountset/frmCarryForwardPlace.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/DatabaseCopy.h"
#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/FilePathRow.h"
#include "common/Session.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Written without the dot; the browse button and file() share it, so chosen and typed names end
// alike.
const QString kExtension = QStringLiteral("qvb");

} // namespace

// An empty databaseRefusal means the role may create a database. Otherwise the text is shown, the
// database choice is disabled, and fileChosen quotes it again if the file cannot be used either.
frmCarryForwardPlace::frmCarryForwardPlace(const QString& proposedDatabase, const QString& databaseRefusal, int year,
                                           QWidget* parent)
    : QDialog(parent), m_databaseRefusal(databaseRefusal)
{
    setObjectName(QStringLiteral("frmCarryForwardPlace"));
    setWindowTitle(QStringLiteral("账套结转"));
    auto* intro = new QLabel(QStringLiteral("结转将删除当前期间以前的单据和余额。删除前，先把完整的账套复制一份，保存在："), this);
    intro->setWordWrap(true);
    m_toDatabase = new QRadioButton(QStringLiteral("服务器上的新数据库(&D)："), this);
    m_toDatabase->setObjectName(QStringLiteral("optDatabase"));
    m_database = new QLineEdit(proposedDatabase, this);
    m_database->setObjectName(QStringLiteral("txtDatabase"));
    m_toFile = new QRadioButton(QStringLiteral("账套文件(&F)："), this);
    m_toFile->setObjectName(QStringLiteral("optFile"));
    // The year is captured by value because the function runs on a later click, when the
    // constructor's parameters are gone.
    m_file = new FilePathRow(QStringLiteral("cmdBrowse"), [year] {
        return AccountSetFiles::withExtension(ui::prompts().saveExport(fileRequest(year)), kExtension);
    }, this, FilePathRow::Typing::Allowed);
    m_file->box()->setObjectName(QStringLiteral("txtFile"));
    auto* grid = new QGridLayout;
    grid->addWidget(m_toDatabase, 0, 0);
    grid->addWidget(m_database, 0, 1);
    const bool mayCreate = databaseRefusal.isEmpty();
    if (!mayCreate) {
        auto* reason = new QLabel(databaseRefusal + QStringLiteral("只能保存为账套文件。"), this);
        reason->setObjectName(QStringLiteral("lblDatabaseRefusal"));
        reason->setWordWrap(true);
        // Row 1 is kept for this reason, under the database box it explains; without a refusal it
        // stays empty and takes no widget.
        grid->addWidget(reason, 1, 1);
    }
    grid->addWidget(m_toFile, 2, 0);
    grid->addWidget(m_file, 2, 1);
    m_use = new QLabel(this);
    m_use->setObjectName(QStringLiteral("lblUse"));
    m_use->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("结转(&O)"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    // OK leads to this class's accept, so the chosen place is checked before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &frmCarryForwardPlace::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmCarryForwardPlace::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(m_use);
    layout->addWidget(buttons);
    setMinimumWidth(560);

    // Tab goes from box to box, and typing into a place chooses it; Alt+D and Alt+F choose a
    // place and go to its box.
    for (QRadioButton* choice : {m_toDatabase, m_toFile})
        choice->setFocusPolicy(Qt::ClickFocus);
    // Bound to clicked, not toggled: when typing checks a button through setChecked, no click is
    // signalled and the focus stays in the box being typed into.
    connect(m_toDatabase, &QRadioButton::clicked, m_database, qOverload<>(&QWidget::setFocus));
    connect(m_toFile, &QRadioButton::clicked, m_file->box(), qOverload<>(&QWidget::setFocus));
    // textEdited is sent for typing but not for setText, so only the operator's own change picks
    // the database. The file box below uses textChanged, so that a name put in by the browse
    // button also picks the file.
    connect(m_database, &QLineEdit::textEdited, m_toDatabase, [this] { m_toDatabase->setChecked(true); });
    connect(m_file->box(), &QLineEdit::textChanged, m_toFile, [this] { m_toFile->setChecked(true); });
    connect(m_database, &QLineEdit::textChanged, this, &frmCarryForwardPlace::showChoice);
    // One button is enough to watch, as the two exclude each other: choosing the file unchecks
    // this one and signals too.
    connect(m_toDatabase, &QRadioButton::toggled, this, &frmCarryForwardPlace::showChoice);
    connect(m_file->box(), &QLineEdit::textChanged, this, &frmCarryForwardPlace::showChoice);
    m_toDatabase->setEnabled(mayCreate);
    m_database->setEnabled(mayCreate);
    (mayCreate ? m_toDatabase : m_toFile)->setChecked(true);
    (mayCreate ? static_cast<QWidget*>(m_database) : m_file->box())->setFocus();
    // Needed for the first display: when the file is preselected, m_toDatabase was never checked
    // and so sends no toggled signal.
    showChoice();
}

ui::FileRequest frmCarryForwardPlace::fileRequest(int year)
{
    ui::FileRequest request;
    request.title = QStringLiteral("账套结转");
    request.filter = QStringLiteral("(账套结转)*.qvb|*.qvb");
    // The year 2024 gives 2024backup.qvb.
    request.suggestedName = QString::number(year) + QStringLiteral("backup.qvb");
    // The file dialog does not ask about replacing a file; copiedToFile asks when the copy is
    // about to be made.
    request.confirmOverwrite = false;
    return request;
}

bool frmCarryForwardPlace::toDatabase() const
{
    return m_toDatabase->isChecked();
}

QString frmCarryForwardPlace::database() const
{
    return m_database->text().trimmed();
}

QString frmCarryForwardPlace::file() const
{
    // Returns the completed name rather than the raw text, and the name may be empty.
    return AccountSetFiles::typedTarget(m_file->path(), kExtension);
}

void frmCarryForwardPlace::showChoice()
{
    // database() and file() are the values the caller will read, so the text shows the trimmed or
    // completed name and not merely what was typed.
    if (toDatabase())
        m_use->setText(QStringLiteral("将在服务器上建立新数据库“%1”，保存结转前的完整账套。").arg(database()));
    else if (m_file->path().isEmpty())
        m_use->setText(QStringLiteral("将把结转前的完整账套保存为账套文件：请输入或选择文件名。"));
    else
        m_use->setText(QStringLiteral("将把结转前的完整账套保存为账套文件“%1”。").arg(QDir::toNativeSeparators(file())));
}

bool frmCarryForwardPlace::databaseChosen()
{
    QString problem;
    // When onAccountSet returns false, problem is still empty; refuse then shows no second message
    // and only returns to the box.
    const bool checked = onAccountSet(QStringLiteral("无法检查数据库名。"),
                                      [&](db::Connection& c) { problem = DatabaseCopy::refusal(c, database()); }, ui::Icon::Warning);
    if (checked && problem.isEmpty())
        return true;
    refuse(problem, m_database);
    return false;
}

bool frmCarryForwardPlace::fileChosen()
{
    const QString target = file();
    // Starts as the message for an empty name and is overwritten once there is a target to check.
    QString problem = QStringLiteral("请输入保存结转前账套的文件名！");
    if (!target.isEmpty()) {
        // The completed name goes into the box before the check, so a complaint refers to the name
        // the operator sees.
        m_file->box()->setText(QDir::toNativeSeparators(target));
        problem = AccountSetFiles::placeProblem(target);
        // If neither place can be used, both reasons are given together, because choosing the
        // database instead is no way out.
        if (!problem.isEmpty() && !m_databaseRefusal.isEmpty())
            problem = QStringLiteral("结转前的完整账套无处保存，结转不能进行：\n%1\n%2").arg(m_databaseRefusal, problem);
    }
    if (problem.isEmpty())
        return true;
    refuse(problem, m_file->box());
    return false;
}

// Tells why the place cannot be used (unless told already) and goes back to its box.
void frmCarryForwardPlace::refuse(const QString& problem, QWidget* box)
{
    if (!problem.isEmpty())
        ui::prompts().message(problem, session().msgTitle, ui::Icon::Warning);
    box->setFocus();
}

void frmCarryForwardPlace::accept()
{
    // Only the chosen place is checked, so a bad name left in the other box does not hold up the
    // dialog.
    if (toDatabase() ? databaseChosen() : fileChosen())
        QDialog::accept();
}
