/*
 * Shows the gaps in the bill numbering as grid rows and lets the operator reorder or delete them.
 * loadGaps fills the rows; moving and deleting read the kind and key back from the active row to
 * tell NumberingAdmin which entry is meant. Each change goes to the account set at once, so
 * closing the window has nothing to save. After a move the list is read again, while a deletion
 * just takes its row out.
 */
#include "app/admin/frmLossBillNo.h"

#include "app/stockbooks/AccountSetWork.h"
#include "app/widgets/DialogButtons.h"
#include "app/widgets/MenuItem.h"
#include "app/admin/NumberingAdmin.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"

#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Grid columns, counted from 1; with column 0 in front they make the five columns set below. Key
// and PositionKey are hidden.
enum Col { BillName = 1, Number, Key, PositionKey };

} // namespace

frmLossBillNo::frmLossBillNo(QWidget* parent) : QDialog(parent), m_grid(new ui::SpreadGrid(this))
{
    setObjectName(QStringLiteral("frmLossBillNo"));
    setWindowTitle(QStringLiteral("断号设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    connect(addMenuItem(file, QStringLiteral("MenuFileExit"), QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &QDialog::reject);
    m_edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    m_edit->setObjectName(QStringLiteral("MenuEdit"));
    connect(addMenuItem(m_edit, QStringLiteral("MenuUp"), QStringLiteral("上移"), QKeySequence(Qt::CTRL | Qt::Key_U)),
            &QAction::triggered, this, &frmLossBillNo::MenuUp_Click);
    connect(addMenuItem(m_edit, QStringLiteral("MenuDown"), QStringLiteral("下移"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &frmLossBillNo::MenuDown_Click);
    connect(addMenuItem(m_edit, QStringLiteral("MenuEditDel"), QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &frmLossBillNo::MenuEditDel_Click);

    m_grid->setObjectName(QStringLiteral("fps1"));
    m_grid->setColumnCount(5);
    m_grid->setRowCount(1);
    m_grid->setText(0, BillName, QStringLiteral("单据类型"));
    m_grid->setText(0, Number, QStringLiteral("号码"));
    m_grid->setText(0, Key, QStringLiteral("内部ID"));
    m_grid->setText(0, PositionKey, QStringLiteral("内部ID二"));
    m_grid->setColumnHidden(Key, true);
    m_grid->setColumnHidden(PositionKey, true);
    m_grid->setColumnWidth(BillName, 16);
    m_grid->setColumnWidth(Number, 22);
    m_grid->setReadOnly(true);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, while popup wants screen coordinates, hence
    // the mapping through the viewport.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { m_edit->popup(m_grid->view()->viewport()->mapToGlobal(at)); });

    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_grid, QStringLiteral("断号"));
    DialogButtons buttons(this);
    QPushButton* close = buttons.add(QStringLiteral("cmdXPOK"), QStringLiteral("关闭"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(tabs);
    layout->addLayout(buttons.row());
    resize(520, 420);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    loadGaps();
}

bool frmLossBillNo::loadGaps()
{
    // Drops the old rows before reading, so a failed read leaves only the heading row and no
    // entries that might be out of date.
    m_grid->setRowCount(1);
    return onAccountSet(QStringLiteral("读取断号失败。"), [this](db::Connection& c) {
        const QList<NumberingAdmin::Gap> gaps = NumberingAdmin::gaps(c);
        m_grid->setRowCount(int(gaps.size()) + 1);
        for (int i = 0; i < gaps.size(); ++i) {
            const NumberingAdmin::Gap& g = gaps.at(i);
            const int row = i + 1;
            m_grid->setText(row, BillName, g.billName);
            m_grid->setText(row, Number, g.number);
            m_grid->setText(row, Key, QString::number(g.key));
            m_grid->setText(row, PositionKey, QString::number(g.place));
            // The kind travels as the id of the name cell, not as shown text. move and
            // MenuEditDel_Click depend on it.
            m_grid->setId(row, BillName, QString::number(g.kind));
        }
        // An empty list has no row 1 to make active.
        if (!gaps.isEmpty())
            m_grid->setActiveCell(1, BillName, ui::Notify::No);
    });
}

void frmLossBillNo::MenuUp_Click()
{
    // This is the class's own move, which hides QWidget::move; the argument is a step in rows, not
    // a window position.
    move(-1);
}

void frmLossBillNo::MenuDown_Click()
{
    move(1);
}

// The reuse order is kept per kind, so an entry moves only among the numbers of its kind. The
// list is read again afterwards, so it shows the order the next bills will follow.
void frmLossBillNo::move(int step)
{
    // Row 0 is the heading, so both rows must lie from 1 to rowCount - 1. With three entries
    // rowCount is 4: moving row 3 down gives 4 and moving row 1 up gives 0, and both are ignored.
    const int row = m_grid->activeRow();
    const int other = row + step;
    if (row < 1 || other < 1 || other >= m_grid->rowCount())
        return;
    const QString kind = m_grid->id(row, BillName);
    // At the border between two kinds the neighbour belongs to another reuse order, so the entry
    // stays where it is.
    if (m_grid->id(other, BillName) != kind)
        return;
    // Keys and column are read now, because loadGaps below rebuilds the rows and sets the active
    // cell to the first entry.
    const qint64 k1 = m_grid->text(row, Key).toLongLong();
    const qint64 k2 = m_grid->text(other, Key).toLongLong();
    const int col = m_grid->activeCol();
    if (!onAccountSet(QStringLiteral("断号移动失败，顺序未作更改。"),
                      [&](db::Connection& c) { NumberingAdmin::swapGaps(c, kind.toInt(), k1, k2); }))
        return;
    loadGaps();
    // Finds the moved entry again by kind and key and makes it active, so repeated Ctrl+U or
    // Ctrl+N carries the same entry further. If the reload failed there are no rows and the loop
    // does nothing.
    for (int r = 1; r < m_grid->rowCount(); ++r)
        if (m_grid->id(r, BillName) == kind && m_grid->text(r, Key).toLongLong() == k1)
            m_grid->setActiveCell(r, col, ui::Notify::No);
}

void frmLossBillNo::MenuEditDel_Click()
{
    const int row = m_grid->activeRow();
    if (row < 1 || row >= m_grid->rowCount())
        return;
    if (ui::prompts().message(QStringLiteral("确定要删除吗?"), session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Kind and key together name the entry, as in move.
    const int kind = m_grid->id(row, BillName).toInt();
    const qint64 key = m_grid->text(row, Key).toLongLong();
    // The row goes only after the account set has dropped the entry, so a failed deletion leaves
    // it in view.
    if (onAccountSet(QStringLiteral("删除断号失败。"), [&](db::Connection& c) { NumberingAdmin::deleteGap(c, kind, key); }))
        m_grid->removeRow(row);
}
