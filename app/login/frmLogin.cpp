/*
 * Runs the log-in window: it gathers the account set, user name and password, checks them, and
 * keeps the resulting session, its claim on the set and the main window's opening data for the
 * caller to fetch after the window closes. A file set is claimed here before the check, while a
 * server set is claimed by ServerLogIn during it. The set's name passes through ServerPasswords
 * before it is stored or used for a log-in, so the field holds it without a password from then on.
 * The same window also creates new sets, in a file or in a server's database, which the operator
 * then logs in to.
 */
#include "app/login/frmLogin.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/login/AccountSetCreator.h"
#include "app/login/DemonstrationSet.h"
#include "app/login/LoginCheck.h"
#include "app/login/ServerLogIn.h"
#include "app/widgets/frmServerPassword.h"
#include "app/widgets/frmServerSet.h"
#include "app/login/frmStockStartInfo.h"
#include "app/users/UserAdmin.h"
#include "app/users/frmFirstPassword.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/db/file/FileWriterTurn.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/db/SetName.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Kodumo");
const QString kProductTitle = QStringLiteral("Pelvan 库存管理");
const QString kShortTitle = QStringLiteral("Pelvan");

QString templatePath()
{
    return DemonstrationSet::shipped(session().gAppPath);
}

// The session's claim on the set at `file`; false once the refusal is told (another program
// compacting or restoring the set, say).
bool claim(const QString& file, std::unique_ptr<db::AccountSetLock>& presence)
{
    QString refusal;
    presence = db::AccountSetLock::take(file, db::AccountSetLock::Kind::Shared, &refusal);
    if (!presence)
        ui::prompts().message(refusal, session().msgTitle, ui::Icon::Warning);
    return presence != nullptr;
}

// Keeps `value` for the next log-in window. The settings file is written only when it changes:
// each writing waits for the disk.
void remember(const QString& key, const QString& value)
{
    const settings::IniFile file(mdlMain::AppProfileName());
    if (file.read(kSection, key) != value)
        file.write(kSection, key, value);
}

} // namespace

// The window is built first, because Form_Load fills edits that buildWindow creates.
frmLogin::frmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    buildWindow();
    Form_Load();
}

void frmLogin::buildWindow()
{
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* title = new QLabel(kProductTitle, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    auto* maker = new QLabel(QStringLiteral("仓库管理 · 进销存"), this);
    maker->setStyleSheet(QStringLiteral("color: #555;"));

    // The loop variable is a reference to the pointer, so each new edit lands in m_txt itself. The
    // rest of the class goes by index: 0 is the account set, 1 the user name, 2 the password.
    for (QLineEdit*& edit : m_txt)
        edit = new QLineEdit(this);
    m_txt[0]->setMinimumWidth(320);
    m_txt[2]->setEchoMode(QLineEdit::Password);
    m_imgSeek = new QToolButton(this);
    m_imgSeek->setText(QStringLiteral("…"));
    m_imgSeek->setToolTip(QStringLiteral("选择账套文件"));

    m_imgServer = new QPushButton(QStringLiteral("服务器(&S)"), this);
    m_imgServer->setToolTip(QStringLiteral("账套在数据库服务器上：填写服务器、端口、备用服务器、数据库和数据库用户"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_txt[0]);
    fileRow->addWidget(m_imgSeek);
    fileRow->addWidget(m_imgServer);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账套文件："), fileRow);
    form->addRow(QStringLiteral("用户名："), m_txt[1]);
    form->addRow(QStringLiteral("密  码："), m_txt[2]);

    m_cmdXPOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    m_cmdXPClose = new QPushButton(QStringLiteral("取消(&E)"), this);
    m_cmdNewStock = new QPushButton(QStringLiteral("新建账套(&N)"), this);
    m_cmdXPOK->setDefault(true);
    ui::EnterMovesFocus::install(this, {m_txt[0], m_txt[1], m_txt[2]}, m_cmdXPOK);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdNewStock);
    buttons->addStretch();
    buttons->addWidget(m_cmdXPOK);
    buttons->addWidget(m_cmdXPClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(maker);
    layout->addSpacing(12);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window takes its size from the layout and cannot be resized by hand; a longer row widens
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_imgSeek, &QToolButton::clicked, this, &frmLogin::ImgSeek_Click);
    connect(m_imgServer, &QPushButton::clicked, this, &frmLogin::ImgServer_Click);
    connect(m_cmdXPOK, &QPushButton::clicked, this, &frmLogin::cmdXPOK_Click);
    connect(m_cmdXPClose, &QPushButton::clicked, this, &frmLogin::cmdXPClose_Click);
    connect(m_cmdNewStock, &QPushButton::clicked, this, &frmLogin::cmdNewStock_Click);
    // 确定 answers Alt+O as well as its own Alt+Q, as 确定 does in the other dialogs.
    auto* altO = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
    // The shortcut answers while the focus is in this window or one of its children, and goes
    // through click(), so a disabled button would ignore it as it ignores the mouse.
    altO->setContext(Qt::WidgetWithChildrenShortcut);
    connect(altO, &QShortcut::activated, m_cmdXPOK, &QPushButton::click);
}

void frmLogin::Form_Load()
{
    // With nothing stored yet, the shipped demonstration set's path is the starting value, and it
    // goes through the same steps below as a stored name.
    const QString stored = mdlMain::GetIniS(kSection, QStringLiteral("StockDBName"), templatePath());
    const QString kept = db::ServerPasswords::keptFrom(stored);
    // A password that an earlier run wrote there leaves the settings file now.
    if (kept != stored)
        mdlMain::SetIniS(kSection, QStringLiteral("StockDBName"), kept);
    m_txt[0]->setText(DemonstrationSet::forLogIn(kept, session().gAppPath));
    m_txt[1]->setText(mdlMain::GetIniS(kSection, QStringLiteral("LoginUserName"), QStringLiteral("管理员")));
    m_txt[2]->clear();
}

void frmLogin::ImgSeek_Click()
{
    ui::FileRequest request;
    request.title = kProductTitle;
    request.filter = kProductTitle + QStringLiteral(" (*.qv)|*.qv");
    request.startDir = session().gAppPath;
    // An empty answer means no file was chosen, and the field then keeps what it had.
    const QString chosen = ui::prompts().openFile(request);
    if (!chosen.isEmpty())
        m_txt[0]->setText(QDir::toNativeSeparators(chosen));
}

void frmLogin::ImgServer_Click()
{
    // The dialog starts from the name now in the field, and the field changes only when the dialog
    // is accepted. The focus then goes to the user name, the next thing to fill in.
    frmServerSet dialog(m_txt[0]->text(), this);
    if (ui::prompts().exec(dialog) == QDialog::Accepted) {
        m_txt[0]->setText(dialog.setName());
        m_txt[1]->setFocus();
    }
}

// True means the name was refused and the operator told, so the caller must stop. It has to run
// before the caller's own keptFrom, which takes the password out of the name and would leave
// nothing here to detect.
bool frmLogin::passwordMiswritten()
{
    if (!db::SetName::hasMiswrittenPassword(m_txt[0]->text()))
        return false;
    // The field is rewritten before the message is built, since the message quotes the field and
    // would otherwise show the password.
    m_txt[0]->setText(db::ServerPasswords::keptFrom(m_txt[0]->text()));
    ui::prompts().message(
        QStringLiteral("账套名称中写的密码含有“/”、“@”、“?”或“&”，数据库连接会把其中一部分当作服务器名、数据库名或别的选项。"
                       "这个密码没有使用，已从账套名称中去掉，不会被保存：\n")
            + m_txt[0]->text()
            + QStringLiteral("\n请在密码中把“/”写成 %2F、“@”写成 %40、“?”写成 %3F、“&”写成 %26、“:”写成 %3A、“%”写成 %25"
                             "（例如 postgresql://用户:p%2Fss@服务器/数据库），或请数据库管理员把密码写进 ~/.pgpass"
                             "（每行一个：服务器:端口:数据库:用户:密码），也可以不写密码，在询问密码的窗口中输入。"),
        session().msgTitle, ui::Icon::Warning);
    return true;
}

void frmLogin::cmdXPClose_Click()
{
    reject();
}

// The steps go from cheap to costly: empty fields and a miswritten password are refused before
// anything is stored or a set is opened. Each early return leaves the window open for another try.
void frmLogin::cmdXPOK_Click()
{
    if (m_txt[0]->text().trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请选择账套文件!"), session().msgTitle, ui::Icon::Warning);
        return;
    }
    if (m_txt[1]->text().trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入用户名!"), session().msgTitle, ui::Icon::Warning);
        m_txt[1]->setFocus();
        return;
    }
    if (passwordMiswritten())
        return;
    // A password written in a server set's name is kept for this run only: the name is written,
    // shown and told without it.
    m_txt[0]->setText(DemonstrationSet::forLogIn(db::ServerPasswords::keptFrom(m_txt[0]->text()), session().gAppPath));
    // Set and user name are remembered before the check, so a failed log-in also finds them filled
    // in next time. The password is not stored here.
    remember(QStringLiteral("StockDBName"), m_txt[0]->text());
    remember(QStringLiteral("LoginUserName"), m_txt[1]->text());
    // Spaces around the user name and password do not count: " abc " is checked as "abc". The
    // set's name is passed on through the field, not as an argument.
    if (!checkLogin(m_txt[1]->text().trimmed(), m_txt[2]->text().trimmed()))
        return;
    // A new set first gets its name and start month; the operator then logs in again.
    if (m_startInfoMissing && frmStockStartInfo::askWhenMissing(m_txt[0]->text(), m_session.isAdmin(), this)) {
        takeKeyboardBack();
        return;
    }
    // The caller of the window goes by loggedIn() and not by the dialog's result, so the flag must
    // be set wherever the window is accepted.
    m_loggedIn = true;
    accept();
}

// After the dialogs over it close, the log-in window takes the keyboard again, on 确定, so that
// one Enter logs in; the window manager may otherwise leave no window active.
void frmLogin::takeKeyboardBack()
{
    raise();
    activateWindow();
    m_cmdXPOK->setFocus(Qt::OtherFocusReason);
}

// True means the session, opening data and claim are all in the members. These are assigned
// together at the end, after the last step that can fail, so a failed try leaves them as they
// were; a claim taken on the way is a local and is released on return.
bool frmLogin::checkLogin(const QString& userName, const QString& password)
{
    // A new session starts from the starting values; only title and folder carry over.
    Session base;
    base.msgTitle = session().msgTitle;
    base.gAppPath = session().gAppPath;
    const QString file = m_txt[0]->text();
    const bool server = db::SetName::isServer(file);
    // A file is claimed before it is read, so that it is not compacted or restored during the
    // check. A missing file is left to the check to report.
    std::unique_ptr<db::AccountSetLock> presence;
    if (!server && QFileInfo::exists(file) && !claim(file, presence))
        return false;
    // A server set is claimed during the check, off the window's thread (ServerLogIn), with the
    // operator's log-in: the check's writes then go in under the claim, checked against the
    // mark the claim found.
    QString claimRefusal;
    // One call is one complete try and may run several times. For a server set each try overwrites
    // presence and claimRefusal, so both belong to the last one; a file keeps the single claim
    // taken above.
    const auto check = [&]() -> LoginCheck::Outcome {
        if (!server) {
            ui::BusyCursor busy;
            return LoginCheck::run(file, userName, password, base, QDate::currentDate());
        }
        ServerLogIn::Result done = ServerLogIn::run(this, file, userName, password, base, QDate::currentDate());
        presence = std::move(done.presence);
        claimRefusal = done.claimRefusal;
        return done.outcome;
    };
    LoginCheck::Outcome outcome = check();
    // The first question comes with again false, later ones with true. With two wrong passwords
    // and then a right one, check() runs three more times after the first failure. The loop ends
    // on success or when askWhenWanted answers false, and the last outcome is the one reported.
    for (bool again = false; !outcome.ok && frmServerPassword::askWhenWanted(file, again, this); again = true)
        outcome = check();
    if (!outcome.ok) {
        ui::prompts().message(outcome.message, session().msgTitle, outcome.icon);
        if (outcome.focus == LoginCheck::Focus::UserName)
            m_txt[1]->setFocus();
        else if (outcome.focus == LoginCheck::Focus::Password)
            m_txt[2]->setFocus();
        return false;
    }
    // The check can succeed while the claim is refused, so a good outcome alone does not let a
    // server log-in through.
    if (server && !presence) {
        ui::prompts().message(claimRefusal, session().msgTitle, ui::Icon::Warning);
        return false;
    }
    // This writes to the set, and for a server set the claim is already held here. Without a first
    // password the log-in fails, and the claim goes with it.
    if (outcome.needsFirstPassword && !setFirstPassword(file, outcome.session.loginUserId()))
        return false;
    // Only a file that did not exist at the first test can arrive here without a claim; a server
    // set without one has returned above.
    if (!presence && !claim(file, presence))
        return false;
    db::FileWriterTurn::nameWriter(outcome.session.loginUserId());
    m_session = outcome.session;
    m_opening = outcome.opening;
    m_startInfoMissing = outcome.startInfoMissing;
    m_presence = std::move(presence);
    return true;
}

// Closing the dialog gives false with no message. A connection that does not open, a refused
// change and a database error all end at the one message below, with whatever error text was
// given.
bool frmLogin::setFirstPassword(const QString& setName, int userId)
{
    frmFirstPassword dialog(this);
    if (ui::prompts().exec(dialog) != QDialog::Accepted)
        return false;
    QString error;
    try {
        const db::ConnectionPtr c = db::SharedConnections::borrow(setName, &error);
        // The old password is passed as empty, since this is reached only for an administrator who
        // logged in with none.
        if (c && UserAdmin::changePassword(*c, userId, QString(), dialog.password()))
            return true;
    } catch (const db::DbError& e) {
        error = e.message();
    }
    ui::prompts().message(QStringLiteral("管理员的密码没有设置成功，没有登陆。请重新登陆再试。\n") + error, session().msgTitle,
                          ui::Icon::Critical);
    return false;
}

// The caller must pass a name already stripped of its password. Nothing is made without a Yes, and
// only the database's name is shown in the question.
void frmLogin::createOnServer(const QString& uri)
{
    if (ui::prompts().message(QStringLiteral("在服务器的数据库“%1”中新建账套？\n这个数据库应是新建的空数据库。")
                                  .arg(db::SetName::databaseOf(uri)),
                              session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    const QString adminPassword = settings::SettingsStore::getSetting(
        QStringLiteral("Pelvan"), QStringLiteral("NewAccountSet"), QStringLiteral("AdminPassword"), QString());
    AccountSetCreator::Result result;
    {
        // The inner block ends the busy cursor before a password question or the result message
        // opens.
        ui::BusyCursor busy;
        result = AccountSetCreator::createOnServer(uri, adminPassword);
    }
    // As in checkLogin, each answered password question leads to one more try; the message after
    // the loop tells of the last.
    for (bool again = false; !result.ok && frmServerPassword::askWhenWanted(uri, again, this); again = true) {
        ui::BusyCursor busy;
        result = AccountSetCreator::createOnServer(uri, adminPassword);
    }
    ui::prompts().message(result.message, session().msgTitle, result.icon);
}

void frmLogin::cmdNewStock_Click()
{
    // A set named on a server is made in its database; otherwise the operator names a new file.
    if (db::SetName::isServer(m_txt[0]->text())) {
        // The password test precedes keptFrom here for the same reason as in cmdXPOK_Click.
        if (passwordMiswritten())
            return;
        m_txt[0]->setText(db::ServerPasswords::keptFrom(m_txt[0]->text()));
        createOnServer(m_txt[0]->text());
        return;
    }
    ui::FileRequest request;
    request.title = kShortTitle + QStringLiteral("新建账套");
    request.filter = kShortTitle + QStringLiteral("新建账套 (*.qv)|*.qv");
    request.startDir = ui::documentsFolder();
    // Year, month and day in this order make the suggested names sort by day.
    request.suggestedName = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".qv");
    // The save dialog does not ask about an existing file, so such a name goes on to
    // AccountSetCreator::create as chosen.
    request.confirmOverwrite = false;
    // The test below relies on withExtension leaving an empty name empty.
    const QString chosen = AccountSetFiles::withExtension(ui::prompts().saveFile(request), QStringLiteral("qv"));
    if (chosen.isEmpty())
        return;
    // The field takes the new name before the set is made, so it stays there for the log-in, and
    // also after a failure. The creator gets the path as chosen, not the native form shown.
    m_txt[0]->setText(QDir::toNativeSeparators(chosen));
    const QString adminPassword = settings::SettingsStore::getSetting(
        QStringLiteral("Pelvan"), QStringLiteral("NewAccountSet"), QStringLiteral("AdminPassword"), QString());
    AccountSetCreator::Result result;
    {
        ui::BusyCursor busy;
        result = AccountSetCreator::create(templatePath(), chosen, adminPassword);
    }
    ui::prompts().message(result.message, session().msgTitle, result.icon);
}
