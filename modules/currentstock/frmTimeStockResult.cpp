/*
 * Shows the outcome of a stock query in a grid and, in push-down mode, turns the selected rows
 * into the user's pick list. fill and fillPerWarehouse both go through run, which builds the
 * condition, queries, shows the rows and then records the layout, conditions and row count.
 * selectedItems reads the grid back by that record, so the record must match what is shown. The
 * window owns its condition dialog, which calls fill on it; refresh reads the same dialog without
 * opening it.
 */
#include "modules/currentstock/frmTimeStockResult.h"

#include "basedata/PickList.h"
#include "billframe/journal/BillCondition.h"
#include "common/listwindow/ListExport.h"
#include "common/listwindow/ListPrinter.h"
#include "common/listwindow/ListWindowParts.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/currentstock/TimeStockModule.h"
#include "modules/currentstock/TimeStockQuery.h"
#include "modules/currentstock/frmTimeStockFind.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

frmTimeStockResult::frmTimeStockResult(Mode mode, QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frmTimeStockResult"));
    setWindowTitle(QStringLiteral("即时库存"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both builders need m_mode, and buildMenus needs the layout already set on the window. The
    // printer, grid and dialog do not exist yet, so the handlers look them up when triggered.
    buildMenus();
    buildToolbar();
    layout->addWidget(Toolbar1);
    Label1 = new QLabel(QStringLiteral("即时库存"), this);
    QFont banner(QStringLiteral("楷体_GB2312"));
    banner.setPointSizeF(15.75);
    banner.setBold(true);
    Label1->setFont(banner);
    Label1->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(Label1);
    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    listwindow::applyListLook(*vsf1);
    vsf1->setMultiSelect(true);
    TimeStockGrid::prepare(*vsf1, m_layout, timestock::gridOptions());
    layout->addWidget(vsf1, 1);
    stb1 = new ui::StatusPanels(this);
    stb1->setPanelCount(2);
    layout->addWidget(stb1);
    connect(vsf1, &ui::FlexGrid::contextMenuRequested, this, [this](QPoint at) { MenuEdit->popup(at); });
    // In a Qt scroll area the viewport, not the view, receives the mouse events, so the filter has
    // to sit there.
    vsf1->view()->viewport()->installEventFilter(this);

    m_widths = std::make_unique<listwindow::SavedWidths>(QLatin1String(WidthKey), *vsf1);
    // Gets no Qt parent, so m_find alone owns it, and it can run while this window is still
    // hidden, as it does in clsTimeStock::timeStock.
    m_find = std::make_unique<frmTimeStockFind>(*this);
    m_printer = std::make_unique<ListPrinter>(*vsf1, timestock::ReportId, this);
    m_printer->setTitle(QStringLiteral("即时库存"));
    m_printer->setStatusBar(stb1, 1);
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);
}

// Defaulted here, where the types behind the unique_ptr members are complete. Those members are
// destroyed before the base class deletes the child widgets, so the printer and width helpers are
// gone before the grid they were given.
frmTimeStockResult::~frmTimeStockResult() = default;

void frmTimeStockResult::buildMenus()
{
    const auto add = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {}) {
        return listwindow::addItem(menu, m_menus, name, caption, key);
    };
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    connect(add(file, QStringLiteral("MenuPreview"), QStringLiteral("打印预览")), &QAction::triggered, this,
            [this] { m_printer->preview(); });
    connect(add(file, QStringLiteral("MenuPrint"), QStringLiteral("打印")), &QAction::triggered, this,
            [this] { m_printer->print(); });
    connect(add(file, QStringLiteral("MenuPrintModle"), QStringLiteral("打印模板设计")), &QAction::triggered, this,
            [this] { m_printer->design(); });
    file->addSeparator();
    connect(add(file, QStringLiteral("MenuExit"), QStringLiteral("关闭"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QDialog::reject);

    MenuEdit = bar->addMenu(QStringLiteral("编辑(&E)"));
    connect(add(MenuEdit, QStringLiteral("MenuRestoreColWidth"), QStringLiteral("恢复预设列宽")), &QAction::triggered,
            this, &frmTimeStockResult::MenuRestoreColWidth_Click);
    connect(add(MenuEdit, QStringLiteral("MenuEditExcel"), QStringLiteral("导出到Excel")), &QAction::triggered, this,
            &frmTimeStockResult::exportToExcel);
    QAction* down = add(MenuEdit, QStringLiteral("MenuEditDown"), QStringLiteral("下推"), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Qt also ignores the shortcut of a hidden action, so Ctrl+D does nothing in a plain query
    // list.
    down->setVisible(m_mode == Mode::PushDown);
    connect(down, &QAction::triggered, this, &frmTimeStockResult::MenuEditDown_Click);
}

void frmTimeStockResult::buildToolbar()
{
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar1->addButton(QStringLiteral("Refresh"), QStringLiteral("刷新"));
    Toolbar1->addButton(QStringLiteral("Filter"), QStringLiteral("过滤"));
    // Hidden, like the 审核 button after it, yet the two keep places 3 and 4; removing them would
    // shift the positions used below.
    Toolbar1->addSeparatorItem()->setVisible(false);
    Toolbar1->addButton(QString(), QStringLiteral("审核"))->setVisible(false);
    Toolbar1->addSeparatorItem();
    // Counting from 1 this is item 6, the print button is 7 and the separator after it 8: the
    // three that the loop below hides in push-down mode. Anything inserted above must change those
    // numbers too.
    Toolbar1->addButton(QStringLiteral("Preview"), QStringLiteral("预览"));
    Toolbar1->addButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // Choosing items for a bill needs no printing.
    for (int position : {6, 7, 8})
        Toolbar1->at(position)->setVisible(m_mode != Mode::PushDown);
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Refresh"))
            refresh();
        else if (key == QLatin1String("Filter"))
            filter();
        else if (key == QLatin1String("Preview"))
            m_printer->preview();
        else if (key == QLatin1String("Print"))
            m_printer->print();
        else if (key == QLatin1String("Exit"))
            reject();
    });
}

// Shift or Ctrl extends the selection; both together select the clicked row alone.
bool frmTimeStockResult::eventFilter(QObject* watched, QEvent* event)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (mouse) {
        auto* press = static_cast<QMouseEvent*>(event);
        // testFlags with two flags needs both set, so a plain Shift or Ctrl click passes
        // unchanged. The event is altered in place before the view gets it, on press and on
        // release alike, so the view sees the same modifiers in both.
        if (press->modifiers().testFlags(Qt::ShiftModifier | Qt::ControlModifier))
            press->setModifiers(Qt::NoModifier);
    }
    return QDialog::eventFilter(watched, event);
}

void frmTimeStockResult::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_widths->shown();
}

void frmTimeStockResult::done(int result)
{
    m_widths->closing();
    QDialog::done(result);
}

bool frmTimeStockResult::run(TimeStockGrid::Layout layout, const QList<QueryConditions::Row>& conditions)
{
    try {
        mdlMain::DbScope scope;
        // No message here; the false keeps the find dialog open and stops timeStock2 from showing
        // the window.
        if (!scope)
            return false;
        const SqlWhere where = BillCondition(TimeStockQuery::conditionColumns()).grid(conditions);
        const bool perItem = layout == TimeStockGrid::Layout::PerItem;
        const QList<TimeStockRow> rows =
            perItem ? TimeStockQuery::perItem(*scope, where) : TimeStockQuery::perWarehouse(*scope, where);
        TimeStockGrid::show(*vsf1, layout, rows, timestock::gridOptions(perItem));
        m_printer->setReportId(timestock::reportId(layout));
        // Set after show, so a failed query leaves these members describing the rows still in the
        // grid. m_layout in particular tells selectedItems which column holds the item id.
        m_layout = layout;
        m_conditions = conditions;
        m_dataRows = int(rows.size());
        stb1->setPanelText(2, QStringLiteral("共%1行").arg(m_dataRows));
        return true;
    } catch (const std::exception& e) {
        timestock::showQueryError(e);
        return false;
    }
}

bool frmTimeStockResult::fill(const QList<QueryConditions::Row>& conditions)
{
    return run(TimeStockGrid::Layout::PerItem, conditions);
}

bool frmTimeStockResult::fillPerWarehouse(const QList<QueryConditions::Row>& conditions)
{
    return run(TimeStockGrid::Layout::PerWarehouse, conditions);
}

// 刷新 lists per item with the dialog's conditions as they are now, in either mode.
void frmTimeStockResult::refresh()
{
    fill(m_find->conditions());
}

void frmTimeStockResult::filter()
{
    ui::prompts().exec(*m_find);
}

void frmTimeStockResult::exportToExcel()
{
    ListExport::exportToExcel(*vsf1, session().msgTitle, windowTitle());
}

void frmTimeStockResult::MenuRestoreColWidth_Click()
{
    m_widths->restorePresets();
}

QList<qint64> frmTimeStockResult::selectedItems() const
{
    QList<int> rows = vsf1->selectedRows();
    // Ids are returned from top to bottom whatever order the rows were selected in. An item listed
    // under two warehouses comes twice when both its rows are selected.
    std::sort(rows.begin(), rows.end());
    const int idColumn = TimeStockGrid::itemIdColumn(m_layout);
    QList<qint64> items;
    // Skips selected rows outside the data: with 1 fixed row and 5 data rows, rows 1 to 5 count,
    // while row 0 and a row 6 do not.
    for (int row : rows)
        if (row >= vsf1->fixedRows() && row < vsf1->fixedRows() + m_dataRows)
            items.append(vsf1->text(row, idColumn).toLongLong());
    return items;
}

// The selected items replace the user's pick list in one go; a failure leaves the old list
// and the window open, so nothing is reported as pushed that was not.
void frmTimeStockResult::MenuEditDown_Click()
{
    QList<basedata::PickedGood> goods;
    for (qint64 item : selectedItems())
        goods.append({item, 0});
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        basedata::PickList::replace(*scope, session().loginUserId(), goods);
    } catch (const std::exception& e) {
        ui::prompts().message(QStringLiteral("下推失败，拣货清单保持原样。请稍后重试。\n") + QString::fromUtf8(e.what()),
                              session().msgTitle, ui::Icon::Critical);
        return;
    }
    // Reached only after replace has returned. timeStock2 reads this flag once exec ends and
    // reports -1 for it.
    m_pushedDown = true;
    accept();
}
