/*
 * Previews a report grid on pages and prints it. printReport() loads the page settings of a print
 * id and remembers the grid, redraw() builds the pages from both, pageSetup() changes the settings
 * and redraws, and closing the window writes them back. The grid is held by pointer and read again
 * on each redraw, so it must outlive the preview's use of it.
 */
#include "modules/report/frmReportPrint.h"

#include "common/mdlMain.h"
#include "modules/report/ReportModule.h"
#include "platform/db/DbError.h"
#include "platform/report/GridDocument.h"
#include "platform/report/GridSource.h"
#include "platform/report/PageView.h"
#include "platform/report/Texts.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/prompts/PromptService.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>

frmReportPrint::frmReportPrint(QWidget* parent)
    : QMainWindow(parent), m_document(std::make_unique<rk::GridDocument>()), m_view(new rk::PageView(this))
{
    setObjectName(QStringLiteral("frmReportPrint"));
    setWindowTitle(QStringLiteral("报表打印"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    const auto addItem = [this, file](const QString& name, const QString& caption, const QKeySequence& key, auto slot) {
        QAction* action = file->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
    };
    addItem(QStringLiteral("MenuPageSetup"), QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    addItem(QStringLiteral("MenuPrint"), QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    addItem(QStringLiteral("MenuClose"), QStringLiteral("关闭"), QKeySequence(), [this] { close(); });
    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    // The keys compared here must match those given to addButton() above; another key does
    // nothing.
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, [this](const QString& key) {
        if (key == QLatin1String("Print"))
            print();
        else if (key == QLatin1String("Exit"))
            close();
    });
    addToolBar(Toolbar1);
    m_view->setObjectName(QStringLiteral("vp1"));
    setCentralWidget(m_view);
    resize(1000, 700);
}

frmReportPrint::~frmReportPrint() = default;

bool frmReportPrint::printReport(const ui::FlexGrid& grid, const QString& title, int printId)
{
    const ReportModule& m = reportModule();
    try {
        // The settings are read before the grid, title and id are taken over. If that fails, a new
        // window still has a null m_grid, and closing it stores nothing.
        mdlMain::DbScope scope;
        if (!scope)
            return false;
        m_settings = printmargins::getMargin(*scope, printId);
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), m.msgTitle, ui::Icon::Critical);
        return false;
    }
    m_grid = &grid;
    m_title = title;
    m_printId = printId;
    setWindowTitle(title);
    // Comes last, since redraw() works from the members set above.
    redraw();
    return true;
}

void frmReportPrint::redraw()
{
    rk::GridDocument& doc = *m_document;
    // Margins and orientation go in before the document is started and the grid drawn, so that the
    // pages are made with the current settings.
    doc.setMargins(m_settings.left, m_settings.top, m_settings.right, m_settings.bottom);
    doc.setOrientation(m_settings.orientation);
    doc.startDoc();
    doc.setPageHeader(QStringLiteral("|") + m_title);
    doc.setPageFooter(QStringLiteral("第 %1 页  共 %2 页"));
    // Null until printReport() has succeeded; page setup can already be called from the menu then,
    // and the document is redrawn without a grid.
    if (m_grid)
        doc.drawGrid(*rk::gridSource(*m_grid, true));
    m_view->setSource(&doc);
    m_view->setZoom(100);
    m_view->refresh();
    const QStringList narrow = doc.narrowColumns();
    // An empty message clears the warning of an earlier redraw once no column is too narrow any
    // more.
    statusBar()->showMessage(narrow.isEmpty() ? QString() : rk::texts::narrowColumns(narrow, rk::texts::widenInGrid));
}

void frmReportPrint::pageSetup()
{
    // The settings are read back whether the dialog was confirmed or cancelled.
    m_document->pageSetupDialog(this);
    const QMargins margins = m_document->margins();
    // The order here is left, right, top, bottom, while setMargins() in redraw() takes left, top,
    // right, bottom. Mixing them up would swap the right and top margins.
    m_settings = {margins.left(), margins.right(), margins.top(), margins.bottom(), m_document->orientation()};
    redraw();
}

bool frmReportPrint::print()
{
    // With no pages the document's print() is not called at all and the result is false.
    const bool printed = m_document->pageCount() > 0 && m_document->print(this);
    // Printed on another paper, the pages were cut anew.
    m_view->refresh();
    return printed;
}

void frmReportPrint::closeEvent(QCloseEvent* event)
{
    // m_grid is set only after the settings were read, so closing a window that never got them
    // does not overwrite the stored ones with defaults.
    if (m_grid) {
        try {
            mdlMain::DbScope scope;
            if (scope)
                printmargins::saveSetupInfo(*scope, m_printId, m_settings);
        } catch (const db::DbError& e) {
            ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
        }
    }
    // Reached after a failed save too: the error is shown, but it does not keep the window open.
    QMainWindow::closeEvent(event);
}
