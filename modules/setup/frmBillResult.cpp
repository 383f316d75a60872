/*
 * Shows the lists of one source in a grid and opens a setup window for the chosen one. The source
 * fixed at construction decides the titles, the query behind getListInfo and the flag handed to
 * the column setup. The type id travels in a hidden grid column: getListInfo writes it,
 * chosenTypeId reads it back, and both menu commands start from there. An id of 0 means that
 * nothing is chosen and no window opens.
 */
#include "modules/setup/frmBillResult.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/setup/MenuCommand.h"
#include "modules/setup/frmResultInfoSetup.h"
#include "modules/setup/frmSetupFind.h"
#include "platform/db/DbError.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/grid/RowBorder.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// The order has to match the tab-separated text that getListInfo appends.
enum Col { TypeId, View, Name };

} // namespace

frmBillResult::frmBillResult(SetupListSource source, QWidget* parent) : QDialog(parent), m_source(source)
{
    const bool classes = source == SetupListSource::ItemClasses;
    setObjectName(classes ? QStringLiteral("frmBillResult1") : QStringLiteral("frmBillResult"));
    setWindowTitle(classes ? QStringLiteral("基础资料结果窗体设置") : QStringLiteral("单据窗体信息设置"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* bar = new QMenuBar(this);
    addCommand(bar->addMenu(QStringLiteral("文件(&F)")), QStringLiteral("关闭"), this, [this] { MenuFileClose_Click(); },
               QKeySequence(Qt::CTRL | Qt::Key_X));
    m_formatMenu = bar->addMenu(QStringLiteral("格式(&O)"));
    addCommand(m_formatMenu, QStringLiteral("设置格式"), this, [this] { MenuSetupFormat_Click(); });
    addCommand(m_formatMenu, QStringLiteral("设置查找条件"), this, [this] { MenuSetupFind_Click(); });
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Exit"))
            MenuFileClose_Click();
    });

    lblTitle = new QLabel(classes ? QStringLiteral("基础资料结果窗体设置") : QStringLiteral("单据结果窗体设置"), this);
    lblTitle->setFont(QFont(QStringLiteral("楷体_GB2312"), 16, QFont::Bold));
    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setColumnCount(3);
    vsf1->setFixedRows(1);
    vsf1->setFixedBackground(QColor(174, 198, 230));
    vsf1->setText(0, TypeId, QStringLiteral("类别ID"));
    vsf1->setText(0, View, QStringLiteral("视图"));
    vsf1->setText(0, Name, classes ? QStringLiteral("基础资料") : QStringLiteral("单据名称"));
    // Hidden, yet needed: chosenTypeId takes the id from this column.
    vsf1->setColumnHidden(TypeId, true);
    vsf1->setColumnHidden(View, true);
    vsf1->setColumnWidthTwips(Name, 4950);
    vsf1->setColumnAlign(Name, ui::Align::Left);
    vsf1->setHeaderAlign(Name, ui::Align::Center);
    // The clicked cell is ignored; the command goes by the grid's current row.
    connect(vsf1, &ui::FlexGrid::doubleClicked, this, [this](int, int) { MenuSetupFormat_Click(); });
    connect(vsf1, &ui::FlexGrid::contextMenuRequested, this, [this](QPoint at) { m_formatMenu->popup(at); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(Toolbar1);
    layout->addWidget(lblTitle);
    layout->addWidget(vsf1, 1);
    resize(800, 600);
    // Comes last because it fills the grid set up above.
    getListInfo();
}

// Can be called again: cutting the grid to its heading row drops the old entries first, so a
// failed connection or query leaves an empty list and not an outdated one.
void frmBillResult::getListInfo()
{
    vsf1->setRowCount(1);
    mdlMain::DbScope db;
    if (!db)
        return;
    QList<SetupListEntry> lists;
    try {
        lists = setuplists::read(*db, m_source);
    } catch (const db::DbError& e) {
        ui::prompts().message(QStringLiteral("读取列表失败：%1").arg(e.message()), session().msgTitle, ui::Icon::Critical);
        return;
    }
    vsf1->beginBulk();
    for (const SetupListEntry& e : lists) {
        // The tabs split the text into the three columns, so id, view and name must stay in this
        // order.
        const int row = vsf1->appendRow(QStringList{QString::number(e.typeId), e.view, e.name}.join(QLatin1Char('\t')));
        vsf1->setRowBorder(row, {QColor(162, 162, 162), true, true, true, true, false, false});
    }
    vsf1->endBulk();
    // The last entry becomes current, so the menu commands have a row to work on at once.
    if (!lists.isEmpty())
        vsf1->setCurrentRow(vsf1->rowCount() - 1);
}

// Row 0 is the heading, so any row below 1 counts as no choice. The remembered id changes only
// when a data row is current; otherwise handedTypeId keeps its earlier value.
int frmBillResult::chosenTypeId()
{
    const int row = vsf1->currentRow();
    if (row < 1)
        return 0;
    m_handedTypeId = vsf1->text(row, TypeId).toInt();
    return m_handedTypeId;
}

void frmBillResult::MenuSetupFormat_Click()
{
    if (const int id = chosenTypeId()) {
        // The flag tells the column setup whether the id belongs to a basic-data class or to a
        // bill kind.
        frmResultInfoSetup setup(id, m_source == SetupListSource::ItemClasses, this);
        ui::prompts().exec(setup);
    }
}

void frmBillResult::MenuSetupFind_Click()
{
    if (const int id = chosenTypeId()) {
        frmSetupFind setup(id, this);
        ui::prompts().exec(setup);
    }
}
