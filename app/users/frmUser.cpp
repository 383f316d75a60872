/*
 * Lists the users of the account set and runs the administrator's actions on them: adding,
 * deleting, clearing a password and opening the rights window. Hidden grid columns carry each
 * user's id and type number, so the actions on an existing user take what they need from the
 * current row. Each action checks session().isAdmin() before it changes anything or opens a
 * further window. getUserList refills the grid at the start, after each added user and after a
 * deletion.
 */
#include "app/users/frmUser.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/MenuItem.h"
#include "app/users/UserAdmin.h"
#include "app/users/frmInsertUser.h"
#include "app/users/frmPrivillenge.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QMenu>

namespace {

void warn(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Warning);
}

} // namespace

// The base class has already made the menu bar, tool bar, grid and status bar; this adds the
// commands and columns. The list is read last because its rows need the columns set up before it.
frmUser::frmUser(QWidget* parent) : AdminListWindow(QStringLiteral("frmUser"), QStringLiteral("用户管理"), parent)
{
    QMenu* file = addMenu(QStringLiteral("MenuFile"), QStringLiteral("文件(&F)"));
    connect(addMenuItem(file, QStringLiteral("MenuResetPassword"), QStringLiteral("清除当前用户密码")), &QAction::triggered,
            this, &frmUser::MenuResetPassword_Click);
    file->addSeparator();
    connect(addMenuItem(file, QStringLiteral("menuexit"), QStringLiteral("关闭"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);
    QMenu* rights = addMenu(QStringLiteral("MenuPrivillenge"), QStringLiteral("权限管理(&R)"));
    connect(addMenuItem(rights, QStringLiteral("MenuFP"), QStringLiteral("分配权限"), QKeySequence(Qt::CTRL | Qt::Key_R)),
            &QAction::triggered, this, &frmUser::MenuFP_Click);

    Toolbar1()->addButton(QStringLiteral("New"), QStringLiteral("新增"));
    Toolbar1()->addButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    Toolbar1()->addSeparatorItem();
    Toolbar1()->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // The tool bar takes no focus; these keys are the keyboard's way to its buttons.
    Toolbar1()->setShortcut(QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    Toolbar1()->setShortcut(QStringLiteral("Delete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(Toolbar1(), &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("New"))
            addUser();
        else if (key == QLatin1String("Delete"))
            deleteUser();
        else if (key == QLatin1String("Exit"))
            reject();
    });

    ui::FlexGrid* grid = vsf1();
    grid->setColumnCount(5);
    // The last column, shown on a server set, counts each user's wrong passwords in a row.
    const QStringList headings{QString(), QStringLiteral("用户"), QStringLiteral("用户类型"), QString(), QStringLiteral("连续输错密码")};
    // Widths are in twips, twentieths of a point, so 4950 is 247.5 points.
    const int widths[] = {1140, 4950, 4050, 600, 1800};
    for (int col = 0; col < 5; ++col) {
        grid->setText(0, col, headings.at(col));
        grid->setColumnWidthTwips(col, widths[col]);
        grid->setHeaderAlign(col, ui::Align::Center);
    }
    grid->setColumnAlign(1, ui::Align::Left);
    grid->setColumnAlign(2, ui::Align::Left);
    // Columns 0 and 3 hold the user id and the type number. The actions read them by these
    // positions, so the cell order in getUserList must stay in step.
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(3, true);
    grid->setColumnAlign(4, ui::Align::Right);
    connect(grid, &ui::FlexGrid::doubleClicked, this, [this] { MenuFP_Click(); });
    // Right-clicking the grid opens the same rights menu that hangs in the menu bar.
    connect(grid, &ui::FlexGrid::contextMenuRequested, this, [rights](QPoint at) { rights->popup(at); });
    stb1()->setPanelCount(1);
    stb1()->setPanelText(1, QStringLiteral("用户及权限管理"));
    getUserList();
}

// Cuts the grid back to its heading first, so a refill does not add to the old rows and a failed
// read leaves an empty list. appendListRow makes each new row current, so the last user ends up
// selected.
bool frmUser::getUserList()
{
    vsf1()->setRowCount(1);
    return onAccountSet(QStringLiteral("读取用户失败。"), [this](db::Connection& c) {
        vsf1()->setColumnHidden(4, !c.isServer());
        for (const UserAdmin::User& u : UserAdmin::listUsers(c))
            appendListRow({QString::number(u.id), u.name, UserAdmin::typeName(u.type), QString::number(u.type),
                           QString::number(u.failedLogIns)});
    });
}

void frmUser::addUser()
{
    if (!session().isAdmin()) {
        warn(QStringLiteral("请用系统管理员登陆来增加用户！"));
        return;
    }
    // The callback refills the list while the dialog is still open, so the window behind keeps up
    // with each user added.
    frmInsertUser dialog([this] { getUserList(); }, this);
    ui::prompts().exec(dialog);
}

// Checks in turn for an administrator, a current data row, the operator's own account and a
// confirmed question; only then is the database touched.
void frmUser::deleteUser()
{
    if (!session().isAdmin()) {
        warn(QStringLiteral("请用系统管理员登陆来删除用户！"));
        return;
    }
    const int row = currentDataRow();
    if (row < 0)
        return;
    const int id = vsf1()->text(row, 0).toInt();
    if (id == session().loginUserId()) {
        warn(QStringLiteral("当前登陆的用户不能删除！"));
        return;
    }
    if (ui::prompts().message(QStringLiteral("确定要删除吗？"), session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Lives outside the lambda because there are two ways to fail. A false `done` means the
    // database work failed; a true one with text here means the user is in use and was not
    // deleted.
    QString refusal;
    const bool done = onAccountSet(QStringLiteral("删除用户失败，用户未删除。"), [&](db::Connection& c) {
        refusal = UserAdmin::usedBy(c, id);
        if (refusal.isEmpty())
            UserAdmin::deleteUser(c, id);
    });
    // The failure text went to onAccountSet with the call, so nothing more is said here.
    if (!done)
        return;
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    ui::prompts().message(QStringLiteral("删除用户成功！"), session().msgTitle, ui::Icon::Information);
    getUserList();
}

void frmUser::MenuResetPassword_Click()
{
    if (ui::prompts().message(QStringLiteral("确定要清除吗?"), session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    if (!session().isAdmin()) {
        warn(QStringLiteral("请用系统管理员登陆来清除密码！"));
        return;
    }
    const int row = currentDataRow();
    if (row < 0) {
        warn(QStringLiteral("请选择用户！"));
        return;
    }
    // The id comes from hidden column 0 of the current row; the success message below appears only
    // when onAccountSet returns true.
    const int id = vsf1()->text(row, 0).toInt();
    if (onAccountSet(QStringLiteral("清除密码失败。"), [id](db::Connection& c) { UserAdmin::clearPassword(c, id); },
                     ui::Icon::Warning))
        ui::prompts().message(QStringLiteral("密码清除成功!"), session().msgTitle, ui::Icon::Information);
}

// Serves both the menu entry and a double click on the grid, so it makes all its checks itself.
void frmUser::MenuFP_Click()
{
    if (!session().isAdmin()) {
        warn(QStringLiteral("请用系统管理员登陆来分配权限！"));
        return;
    }
    const int row = currentDataRow();
    if (row < 0) {
        warn(QStringLiteral("请选择用户！"));
        return;
    }
    // The cell holds the type number as text; "1" marks an administrator, who needs no rights
    // assigned.
    if (vsf1()->text(row, 3) == QLatin1String("1")) {
        warn(QStringLiteral("系统管理员无需分配权限！"));
        return;
    }
    // Set only once the checks have passed, so after a refusal fUserId still names the user edited
    // before.
    m_userId = vsf1()->text(row, 0).toInt();
    frmPrivillenge rightsWindow(m_userId, this);
    ui::prompts().exec(rightsWindow);
}
