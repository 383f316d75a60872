/*
 * Shows one user's rights in a grid, a group at a time, and hands the ticked ones to RightsStore
 * for saving. The constructor builds the window, fills the tree of groups and, if that read
 * succeeds, loads group 0; afterwards a change of the tree's current key refills the grid. A tree
 * key is "D" and the group id, so the key alone says which group to load. m_savedTicks keeps the
 * tick column as last loaded or saved, and reject compares the grid with it to decide whether to
 * ask. Database work runs inside onAccountSet, whose result decides how the methods go on.
 */
#include "app/users/frmPrivillenge.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/MenuItem.h"
#include "app/users/RightsStore.h"
#include "app/users/UserAdmin.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/prompts/SaveQuestion.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Column numbers of the grid. The id column is hidden, yet saveRights reads the ids back from it,
// so it must be filled for every row.
constexpr int kIdCol = 1;
constexpr int kTickCol = 2;
constexpr int kNameCol = 3;
// The root's key has the same form as a group's key, so selecting the root loads group 0 without a
// special case.
const QString kRoot = QStringLiteral("D0");

} // namespace

frmPrivillenge::frmPrivillenge(int userId, QWidget* parent)
    : QDialog(parent), m_userId(userId), m_toolbar(new ui::KeyedToolBar(this)), m_tree(new ui::KeyedTree(this)),
      m_grid(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmPrivillenge"));
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    connect(addMenuItem(file, QStringLiteral("MenuFileClose"), QStringLiteral("关闭"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);

    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->addButton(QStringLiteral("SelectAll"), QStringLiteral("全选"));
    m_toolbar->addButton(QStringLiteral("UnSelectAll"), QStringLiteral("全撤"));
    m_toolbar->addSeparatorItem();
    m_toolbar->addButton(QStringLiteral("Save"), QStringLiteral("授权"));
    m_toolbar->addSeparatorItem();
    m_toolbar->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // The tool bar takes no focus; Tab stays in the list, so the grant needs a key of its own.
    m_toolbar->setShortcut(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // saveRights runs as part of the condition. When it returns false the chain goes on to the
    // Exit test, which "Save" does not match, so no success message appears.
    connect(m_toolbar, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("SelectAll"))
            selectItem(1);
        else if (key == QLatin1String("UnSelectAll"))
            selectItem(0);
        else if (key == QLatin1String("Save") && saveRights())
            ui::prompts().message(QStringLiteral("权限保存成功！"), session().msgTitle, ui::Icon::Information);
        else if (key == QLatin1String("Exit"))
            reject();
    });

    m_tree->setObjectName(QStringLiteral("tv1"));
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("空格：全选或全撤本组权限"));
    // The filter lets eventFilter see Space before the tree acts on it.
    m_tree->installEventFilter(this);
    connect(m_tree, &ui::KeyedTree::currentKeyChanged, this, &frmPrivillenge::tv1_NodeClick);

    m_grid->setObjectName(QStringLiteral("fps1"));
    m_grid->setColumnCount(4);
    // Row 0 holds the headings, so a row count of 1 means an empty list, and loops over the rights
    // start at row 1.
    m_grid->setRowCount(1);
    m_grid->setText(0, kIdCol, QStringLiteral("权限内部ID"));
    m_grid->setText(0, kTickCol, QStringLiteral("是/否"));
    m_grid->setText(0, kNameCol, QStringLiteral("权限名称"));
    m_grid->setColumnHidden(kIdCol, true);
    m_grid->setColumnFormat(kTickCol, ui::CellFormat::check());
    m_grid->setColumnLocked(kIdCol, true);
    m_grid->setColumnLocked(kNameCol, true);
    m_grid->setColumnWidth(kTickCol, 6);
    m_grid->setColumnWidth(kNameCol, 40);
    m_grid->setRowHeaderVisible(false);
    // Space ticks the right of the row, whichever of its cells is active.
    connect(m_grid, &ui::SpreadGrid::keyPressed, this, [this](int key, Qt::KeyboardModifiers modifiers, bool* handled) {
        // Space on the tick cell itself is left to the grid, as is a key already handled or
        // pressed with a modifier.
        if (*handled || key != Qt::Key_Space || modifiers != Qt::NoModifier || m_grid->activeCol() == kTickCol)
            return;
        *handled = true;
        toggleRight(m_grid->activeRow());
    });

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addWidget(m_grid, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(m_toolbar);
    layout->addLayout(body, 1);
    resize(900, 600);
    setWindowState(Qt::WindowMaximized);

    // When the tree cannot be read, the grid stays at its heading row and m_savedTicks stays
    // empty; the two agree, so closing the window asks nothing.
    if (fillTree())
        loadGroupRights(0);
}

// Reads the groups before clearing the tree, so the nodes are replaced only once the new list is
// at hand. The root goes in first because the groups hang under it; a group with id 7 gets the key
// "D7".
bool frmPrivillenge::fillTree()
{
    return onAccountSet(QStringLiteral("读取权限目录失败。"), [this](db::Connection& c) {
        showUserName(c);
        const QList<RightsStore::Group> groups = RightsStore::groups(c);
        const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
        m_tree->clearNodes();
        m_tree->addNode(QString(), kRoot, QStringLiteral("系统权限"), folder);
        for (const RightsStore::Group& g : groups)
            m_tree->addNode(kRoot, QStringLiteral("D%1").arg(g.id), g.label, folder);
        m_tree->ensureKeyVisible(kRoot);
        m_tree->expandAll();
        m_tree->selectKey(kRoot);
    });
}

bool frmPrivillenge::loadGroupRights(int groupId)
{
    // Emptying the grid first means that a failed read does not leave another group's rights on
    // show. With three rights the count then becomes 4, heading included.
    m_grid->setRowCount(1);
    const bool read = onAccountSet(QStringLiteral("读取权限失败。"), [&](db::Connection& c) {
        const QList<RightsStore::Right> rights = RightsStore::rights(c, groupId, m_userId);
        m_grid->setRowCount(int(rights.size()) + 1);
        for (int i = 0; i < rights.size(); ++i) {
            m_grid->setText(i + 1, kIdCol, QString::number(rights.at(i).id));
            m_grid->setText(i + 1, kTickCol, rights.at(i).granted ? QStringLiteral("1") : QStringLiteral("0"));
            m_grid->setText(i + 1, kNameCol, rights.at(i).label);
        }
    });
    // Taken after a failed read too, so the snapshot matches whatever the grid holds and closing
    // does not ask about ticks nobody changed.
    m_savedTicks = ticks();
    // The first right is the active cell, shown as such, so that Tab into the list lands on a tick.
    if (m_grid->rowCount() > 1)
        m_grid->setActiveCell(1, kTickCol, ui::Notify::No);
    return read;
}

// The title names the user whose rights are set: "权限设置 - 张三".
void frmPrivillenge::showUserName(db::Connection& c)
{
    // If the id is not among the users, the title stays as it was.
    for (const UserAdmin::User& u : UserAdmin::listUsers(c))
        if (u.id == m_userId)
            setWindowTitle(QStringLiteral("权限设置 - %1").arg(u.name));
}

// Drops the leading "D" and reads the rest as the group id: "D12" loads group 12.
void frmPrivillenge::tv1_NodeClick(const QString& key)
{
    loadGroupRights(key.mid(1).toInt());
}

// Writes "1" or "0" into the tick cell of the rows shown, the same texts loadGroupRights writes.
// Nothing reaches the database until saveRights runs.
void frmPrivillenge::selectItem(int value)
{
    for (int row = 1; row < m_grid->rowCount(); ++row)
        m_grid->setText(row, kTickCol, QString::number(value));
}

// Ignores the heading row and rows past the end. A cell holding anything but "1" counts as
// unticked and becomes "1".
void frmPrivillenge::toggleRight(int row)
{
    if (row >= 1 && row < m_grid->rowCount())
        m_grid->setText(row, kTickCol, m_grid->text(row, kTickCol) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// Space on a group ticks all its rights, or clears them when all are ticked.
bool frmPrivillenge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // An empty cell counts as unticked. Ticks of 1, 0, 1 make the whole group 1; 1, 1, 1 makes
        // it 0.
        const QStringList shown = ticks();
        selectItem(shown.contains(QStringLiteral("0")) || shown.contains(QString()) ? 1 : 0);
        // True ends the event here, so the tree does not see this Space.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Hands over both the ids shown and the ids ticked, so a right cleared here can be told from one
// that is not in the grid. Rows 4, 5 and 6 with only 5 ticked give shown 4, 5, 6 and granted 5.
bool frmPrivillenge::saveRights()
{
    // Ends an open cell edit first, so that the loop below reads its final value.
    m_grid->commitEdit();
    QList<int> shown;
    QList<int> granted;
    for (int row = 1; row < m_grid->rowCount(); ++row) {
        const int id = m_grid->text(row, kIdCol).toInt();
        shown << id;
        if (m_grid->text(row, kTickCol) == QLatin1String("1"))
            granted << id;
    }
    // With no rows there is nothing to save, and false keeps the tool bar from reporting success.
    if (shown.isEmpty())
        return false;
    if (!onAccountSet(QStringLiteral("权限保存失败，用户的权限未作更改。"),
                      [&](db::Connection& c) { RightsStore::saveGrants(c, m_userId, shown, granted); }))
        return false;
    // Moved on only after a successful save; after a failure the ticks still count as changed and
    // closing asks again.
    m_savedTicks = ticks();
    return true;
}

// Compares the ticks themselves, so a right ticked and then unticked raises no question. When
// maySetChangesAside returns false the window stays open; it is given saveRights as the way to
// save.
void frmPrivillenge::reject()
{
    m_grid->commitEdit();
    if (ticks() == m_savedTicks
        || ui::maySetChangesAside(QStringLiteral("权限已经改变，是否保存？"), session().msgTitle, [this] { return saveRights(); }))
        QDialog::reject();
}

// The list is compared by position, which works because loadGroupRights takes a new snapshot
// whenever it refills the rows.
QStringList frmPrivillenge::ticks() const
{
    QStringList shown;
    for (int row = 1; row < m_grid->rowCount(); ++row)
        shown << m_grid->text(row, kTickCol);
    return shown;
}
