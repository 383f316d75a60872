/*
 * Shows a report's result in a grid and lets the operator print it, export it or open a related
 * report, steered by the values in m_setup. Queries go through showRows or streamRows, both built
 * on runQuery, which opens the connection, reports a DbError and sets the status text. Each print
 * or preview makes a new rk::Report, whose initialize signal brings in template and texts and
 * whose fetchRecord signal feeds it from the grid. Column widths are restored at the first show
 * and saved in done().
 */
#include "modules/report/ReportResultWindow.h"

#include "common/listwindow/ListExport.h"
#include "common/listwindow/GridWidths.h"
#include "common/windows/frmUserDesign.h"
#include "common/mdlMain.h"
#include "modules/report/KeyColumnSource.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportPrinting.h"
#include "modules/report/ReportRows.h"
#include "platform/db/DbError.h"
#include "platform/report/FlexGridSource.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/EnterOpensRow.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const QString DefaultTemplateNote = QStringLiteral("未找到本报表的打印模板，已按默认模板打印。");
const QString NoRowsNote = QStringLiteral("没有符合条件的数据。可放宽日期范围或代码范围后重新查询。");

} // namespace

ReportResultWindow::ReportResultWindow(const ReportWindowSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setObjectName(setup.name);
    setWindowTitle(setup.caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Made before buildMenus, which hangs the menu bar on layout(); Toolbar1 in turn exists only
    // once buildToolbar has run.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    buildToolbar();
    layout->addWidget(Toolbar1);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 4, 8, 4);
    m_filterBar = new QHBoxLayout;
    top->addLayout(m_filterBar);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // All the room beside the filter bar: a wrapped label left to its own hint wraps every line.
    top->addStretch();
    top->addWidget(lblTip, 1);
    layout->addLayout(top);
    vsf1 = new ui::FlexGrid(this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    // reportgrid::layout and fill read this count: above 1 there is a second header row with
    // merged heads, and data rows start below it. It has to stand before columns are laid out.
    vsf1->setFixedRows(setup.fixedRows);
    vsf1->setMinRowHeightTwips(330);
    vsf1->setFixedBackground(reportgrid::HeaderBackground);
    layout->addWidget(vsf1, 1);
    stb1 = new ui::StatusPanels(this);
    stb1->setObjectName(QStringLiteral("stb1"));
    // Panels are numbered from 1 here: the one panel is the 1 that runQuery and initializeReport
    // write to.
    stb1->setPanelCount(1);
    layout->addWidget(stb1);
    if (setup.drillsDown) {
        connect(vsf1, &ui::FlexGrid::doubleClicked, this, [this] { relationReport(); });
        ui::enterOpensRow(*vsf1, this, [this] { relationReport(); });
        // buildMenus makes m_relationMenu under the same drillsDown flag, so the menu exists
        // wherever this connection does.
        connect(vsf1, &ui::FlexGrid::contextMenuRequested, this, [this](QPoint at) { m_relationMenu->popup(at); });
    }
    resize(1100, 700);
    setWindowState(Qt::WindowMaximized);
}

ReportResultWindow::~ReportResultWindow() = default;

QAction* ReportResultWindow::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    m_menus.insert(name, action);
    return action;
}

void ReportResultWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    connect(addItem(file, QStringLiteral("MenuPreview"), QStringLiteral("打印预览")), &QAction::triggered, this,
            [this] { preview(); });
    connect(addItem(file, QStringLiteral("MenuPrint"), QStringLiteral("打印")), &QAction::triggered, this,
            [this] { print(); });
    connect(addItem(file, QStringLiteral("MenuPrintModle"), QStringLiteral("打印模板设计")), &QAction::triggered, this,
            [this] { designTemplate(); });
    QAction* separator = file->addSeparator();
    separator->setObjectName(QStringLiteral("MenuA001"));
    m_menus.insert(separator->objectName(), separator);
    // Ctrl+Q closes here as it closes a bill window; Ctrl+X as in the list windows.
    QAction* close = addItem(file, QStringLiteral("MenuClose"), QStringLiteral("关闭"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // setShortcuts replaces the whole list, so the Ctrl+Q given through addItem is named again
    // beside Ctrl+X.
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_X)});
    connect(close, &QAction::triggered, this, &QDialog::reject);
    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    connect(addItem(edit, QStringLiteral("MenuRestoreWidth"), QStringLiteral("恢复预设列宽")), &QAction::triggered, this,
            [this] { restoreWidths(); });
    connect(addItem(edit, QStringLiteral("MenuEditExcel"), QStringLiteral("导出到Excel")), &QAction::triggered, this,
            [this] { exportToExcel(); });
    connect(addItem(edit, QStringLiteral("MenuLockCols"), QStringLiteral("设置锁定列"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, [this] { lockColumns(); });
    if (m_setup.drillsDown) {
        m_relationMenu = bar->addMenu(m_setup.relationMenuTitle);
        m_relationMenu->setObjectName(QStringLiteral("MenuReport"));
        // relationKey must not be Q, X or L: the items above hold those with Ctrl, and Qt triggers
        // neither of two actions whose shortcuts are ambiguous.
        connect(addItem(m_relationMenu, QStringLiteral("MenuRelationReport"), m_setup.relationCaption,
                        QKeySequence(Qt::CTRL | m_setup.relationKey)),
                &QAction::triggered, this, [this] { relationReport(); });
    }
}

void ReportResultWindow::buildToolbar()
{
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Filter"), QStringLiteral("过滤"))->setVisible(m_setup.hasFilterDialog);
    Toolbar1->addSeparatorItem()->setVisible(m_setup.hasFilterDialog);
    Toolbar1->addButton(QStringLiteral("Preview"), QStringLiteral("预览"));
    Toolbar1->addButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, &ReportResultWindow::onToolbar);
}

// The keys are the ones buildToolbar gives its buttons. A new button needs its branch here, since
// a key that matches none is ignored.
void ReportResultWindow::onToolbar(const QString& key)
{
    if (key == QLatin1String("Exit"))
        reject();
    else if (key == QLatin1String("Filter"))
        filter();
    else if (key == QLatin1String("Preview"))
        preview();
    else if (key == QLatin1String("Print"))
        print();
}

bool ReportResultWindow::hasDataRows() const
{
    return vsf1->rowCount() > firstDataRow();
}

// Empty when there are no data rows or the current row is a header row, but also for a blank cell,
// so an empty result does not tell these apart.
QString ReportResultWindow::currentDataText(int column) const
{
    const int row = vsf1->currentRow();
    return hasDataRows() && row >= firstDataRow() ? vsf1->text(row, column).trimmed() : QString();
}

// The order decides the place on paper: fillTexts appends these to report-header controls 2, 3 and
// 4.
QStringList ReportResultWindow::headerTexts() const
{
    return {m_texts.beginDateText, m_texts.endDateText, m_texts.itemRangeText};
}

bool ReportResultWindow::showRows(const std::function<ReportRows(db::Connection&)>& read)
{
    // The rows are read first, so that a failed run leaves the previous result in view.
    return runQuery([this, &read](db::Connection& connection) { reportgrid::fill(*vsf1, read(connection)); });
}

// Unlike showRows, this clears the grid before reading, so that `fill` can add rows as they come.
// A failure inside `fill` therefore leaves only the header rows, while a connection that could not
// be opened leaves the old result standing.
bool ReportResultWindow::streamRows(const std::function<void(db::Connection&, ui::FlexGrid&)>& fill)
{
    return runQuery([this, &fill](db::Connection& connection) {
        vsf1->setRowCount(vsf1->fixedRows());
        vsf1->beginBulk();
        try {
            fill(connection, *vsf1);
        } catch (...) {
            // Rows added before the failure are dropped, and endBulk still runs to match
            // beginBulk. The exception then goes on to runQuery, which shows it if it is a
            // DbError.
            vsf1->setRowCount(vsf1->fixedRows());
            vsf1->endBulk();
            throw;
        }
        vsf1->endBulk();
        reportgrid::showFilled(*vsf1);
    });
}

// Returns true only when `run` came to its end. Only DbError is caught; any other exception passes
// through to the caller.
bool ReportResultWindow::runQuery(const std::function<void(db::Connection&)>& run)
{
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        // Local to the try block, so the cursor object and the connection scope are both gone
        // before the handler opens its message box.
        ui::BusyCursor busy;
        run(*scope);
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
        return false;
    }
    // Written after success only, also to clear an older note. initializeReport uses the same
    // panel, so the later of the two replaces the other's text.
    stb1->setPanelText(1, hasDataRows() ? QString() : NoRowsNote);
    return true;
}

void ReportResultWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends further show events, for instance when a minimized window comes back; the test
    // keeps those from undoing widths the operator has changed since.
    if (!m_layout.restored()) {
        m_layout.restore(widthKey(), *vsf1, m_storedWidths);
        // Widths kept from an opening on other figures may be too narrow for these.
        reportgrid::widenToFigures(*vsf1);
    }
}

// QDialog brings accept(), reject() and the title bar's close button here, so the widths are saved
// whichever way the window is closed.
void ReportResultWindow::done(int result)
{
    m_layout.save(widthKey(), *vsf1);
    QDialog::done(result);
}

// Either early return leaves the report without its texts and skips finishReport. The inner block
// ends the connection scope before the texts are filled in, as nothing after it reads the
// database.
void ReportResultWindow::initializeReport(rk::Report& report)
{
    bool stored = true;
    {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        try {
            stored = reportprinting::loadTemplate(*scope, report, m_setup.reportId);
        } catch (const db::DbError& e) {
            ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
            return;
        }
    }
    stb1->setPanelText(1, stored ? QString() : DefaultTemplateNote);
    reportprinting::fillTexts(report, m_setup.title, headerTexts(), m_texts, reportModule().gLoginUserName);
    finishReport(report);
}

// The caller owns the report. The lambdas hold a plain pointer to it, which cannot outlive it in
// use: Qt drops the connections when the report, their sender, is destroyed.
std::unique_ptr<rk::Report> ReportResultWindow::createReport()
{
    auto report = std::make_unique<rk::Report>();
    rk::Report* r = report.get();
    connect(r, &rk::Report::initialize, this, [this, r] { initializeReport(*r); });
    connect(r, &rk::Report::fetchRecord, this, [this, r] {
        // Both sources are temporaries that live for this one feedGrid call, and both are read
        // from firstDataRow(), past the header rows.
        if (m_setup.printsKeyColumn)
            rk::feedGrid(*r, KeyColumnSource(*vsf1, false), firstDataRow(), m_setup.printWidths);
        else
            rk::feedGrid(*r, rk::FlexGridSource(*vsf1, false), firstDataRow(), m_setup.printWidths);
    });
    return report;
}

void ReportResultWindow::preview()
{
    // The report is a temporary, destroyed as soon as printPreview returns; print() below works
    // the same way.
    createReport()->printPreview(this);
}

void ReportResultWindow::print()
{
    createReport()->print(this, true);
}

void ReportResultWindow::designTemplate()
{
    // This is the id initializeReport loads the template by, and it does so anew for each job, so
    // the window need not be reopened after a change.
    frmUserDesign::design(frmUserDesign::Edition::Report, m_setup.reportId, this);
}

void ReportResultWindow::restoreWidths()
{
    // Sets the widths on the grid itself, not through m_layout; done() later saves the grid as it
    // then stands.
    gridwidths::getWidth(widthKey(), *vsf1, 0);
}

bool ReportResultWindow::exportToExcel()
{
    return ListExport::exportToExcel(*vsf1, reportModule().msgTitle, windowTitle());
}

void ReportResultWindow::lockColumns()
{
    m_layout.askFrozen(*vsf1, reportModule().msgTitle);
}
