/*
 * Builds a dialog where fields picked from a tree become grid rows that can be titled, reordered,
 * deleted and stored. The constructor sets up widgets and menus only; load() fills tree and grid
 * afterwards through the pure virtual loadRows(), so it cannot run from this constructor. Tree
 * node number n stands for entry n - 1 of m_fields, and both are refilled together. m_used mirrors
 * the field names in the grid, so code that adds or removes rows has to update it too.
 */
#include "modules/setup/FieldSetupWindow.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/setup/MenuCommand.h"
#include "modules/setup/SetupLists.h"
#include "platform/db/DbError.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Field nodes carry D1, D2 and so on, so the number after the letter is 0 for the root and
// one-based for a field.
const QString kRoot = QStringLiteral("D0");

ui::Answer say(const QString& text, ui::Icon icon, ui::Buttons buttons = ui::Buttons::Ok)
{
    return ui::prompts().message(text, session().msgTitle, icon, buttons);
}

} // namespace

FieldSetupWindow::FieldSetupWindow(int typeId, const QString& objectName, int columns, QWidget* parent)
    : QDialog(parent), m_typeId(typeId)
{
    setObjectName(objectName);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // A save() that answers false matches neither branch, so the success message appears only
    // after the rows are stored.
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Save") && save())
            say(QStringLiteral("数据保存成功！"), ui::Icon::Information);
        else if (key == QLatin1String("Exit"))
            MenuClose_Click();
    });

    tv1 = new ui::KeyedTree(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv1, &ui::KeyedTree::nodeDoubleClicked, this, [this](const QString&) { MenuInsertField_Click(); });
    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setRowHeaderVisible(false);
    // Column 0 is the row header hidden above, so the data columns start at 1 and the grid needs
    // one more than `columns`: 4 gives indices 0 to 4.
    fps1->setColumnCount(columns + 1);
    fps1->setRowCount(1);
    fps1->setColumnLocked(FieldCol, true);

    auto* bar = new QMenuBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(Toolbar1);
    auto* body = new QHBoxLayout;
    body->addWidget(tv1, 1);
    body->addWidget(fps1, 3);
    layout->addLayout(body);
    // Needs the menu bar to be a child of the window already, and sets m_optionMenu, which the
    // context menu handler below opens.
    buildMenus();
    connect(tv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_optionMenu->popup(tv1->mapToGlobal(at)); });
    resize(1000, 640);
}

void FieldSetupWindow::buildMenus()
{
    auto* bar = findChild<QMenuBar*>();
    addCommand(bar->addMenu(QStringLiteral("文件(&F)")), QStringLiteral("关闭"), this, [this] { MenuClose_Click(); },
               QKeySequence(Qt::CTRL | Qt::Key_X));
    m_optionMenu = bar->addMenu(QStringLiteral("选项(&S)"));
    addCommand(m_optionMenu, QStringLiteral("添加字段"), this, [this] { MenuInsertField_Click(); },
               QKeySequence(Qt::CTRL | Qt::Key_A));
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    addCommand(edit, QStringLiteral("前移"), this, [this] { MenuMovePrevious_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_F));
    addCommand(edit, QStringLiteral("后移"), this, [this] { MenuMoveLast_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_L));
    addCommand(edit, QStringLiteral("删除"), this, [this] { MenuEditDel_Click(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
}

int FieldSetupWindow::rowCount() const
{
    // Row 0 holds the headings, so data rows run from 1 to this count inclusive.
    return fps1->rowCount() - 1;
}

bool FieldSetupWindow::load()
{
    // Tree, grid and both field collections are emptied before the connection is tried, so a
    // repeated load never mixes old entries with new ones.
    tv1->clearNodes();
    tv1->addNode(QString(), kRoot, QStringLiteral("字段名"));
    fps1->setRowCount(1);
    m_fields.clear();
    m_used.clear();
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        m_fields = setuplists::viewFields(*db, m_typeId);
        // Index 0 becomes node D1; MenuInsertField_Click() reverses this numbering to find the
        // field again.
        for (int n = 0; n < m_fields.size(); ++n)
            tv1->addNode(kRoot, QStringLiteral("D%1").arg(n + 1), m_fields.at(n).caption);
        tv1->ensureKeyVisible(QStringLiteral("D1"));
        loadRows(*db);
    } catch (const db::DbError& e) {
        say(QStringLiteral("读取设置失败：%1").arg(e.message()), ui::Icon::Critical);
    }
    // Taken from the grid once loadRows() has filled it, so fields stored earlier cannot be added
    // a second time from the tree.
    for (int row = 1; row <= rowCount(); ++row)
        m_used.insert(fps1->text(row, FieldCol).trimmed());
    return true;
}

int FieldSetupWindow::appendRow(const QString& field, const QString& title)
{
    // The old count, headings included, is the index of the new last row: with headings and two
    // data rows it is 3.
    const int row = fps1->rowCount();
    fps1->setRowCount(row + 1);
    fps1->setText(row, FieldCol, field);
    fps1->setText(row, TitleCol, title);
    return row;
}

void FieldSetupWindow::MenuInsertField_Click()
{
    const QString key = tv1->selectedKey();
    if (key.isEmpty()) {
        say(QStringLiteral("请从左边的列表中选择字段!"), ui::Icon::Warning);
        return;
    }
    // "D3" gives 3 and so m_fields.at(2); the root gives 0, and text that is no number also gives
    // 0, which the range check below turns away.
    const int n = key.mid(1).toInt();
    if (key == kRoot || n < 1 || n > m_fields.size())
        return;
    const FieldDescription& f = m_fields.at(n - 1);
    if (m_used.contains(f.fieldName))
        return;
    // appendRow() runs first as the argument, so fillNewRow() finds the field name and title
    // already in the row.
    fillNewRow(appendRow(f.fieldName, f.caption));
    m_used.insert(f.fieldName);
}

void FieldSetupWindow::MenuEditDel_Click()
{
    const int row = fps1->activeRow();
    if (row < 1 || row > rowCount())
        return;
    if (say(QStringLiteral("确定要删除吗？"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The name must be read before the row goes; afterwards the same index would mean the next
    // row, or none at all.
    m_used.remove(fps1->text(row, FieldCol).trimmed());
    fps1->removeRow(row);
}

void FieldSetupWindow::moveRow(int offset)
{
    const int row = fps1->activeRow();
    const int other = row + offset;
    // Both rows must be data rows: moving row 1 up would give 0 and swap it with the headings, and
    // moving the last row down would leave the grid.
    if (row < 1 || row > rowCount() || other < 1 || other > rowCount())
        return;
    const int col = fps1->activeCol();
    fps1->swapRows(row, other);
    // The active cell follows the moved row in the same column, so repeating the command carries
    // that row further.
    fps1->setActiveCell(other, col, ui::Notify::No);
}

void FieldSetupWindow::MenuMovePrevious_Click()
{
    moveRow(-1);
}

void FieldSetupWindow::MenuMoveLast_Click()
{
    moveRow(1);
}

bool FieldSetupWindow::save()
{
    // Brings text still being typed in a cell into the grid, so that the checks and store() below
    // see it.
    fps1->commitEdit();
    if (rowCount() == 0)
        return false;
    // Each title is checked before the connection is opened; the first blank one stops the save
    // and becomes the active cell, ready to be filled in.
    for (int row = 1; row <= rowCount(); ++row) {
        if (fps1->text(row, TitleCol).trimmed().isEmpty()) {
            say(QStringLiteral("请输入标题名称！"), ui::Icon::Critical);
            fps1->setFocus();
            fps1->setActiveCell(row, TitleCol, ui::Notify::No);
            return false;
        }
    }
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        store(*db);
    } catch (const db::DbError& e) {
        say(QStringLiteral("保存失败，已存的设置未作改动：%1\n请检查后重新保存。").arg(e.message()), ui::Icon::Critical);
        return false;
    }
    return true;
}
