/*
 * Shows an already generated report page by page and turns toolbar actions into calls on the
 * report and on the page view. The constructor builds the toolbar, gives the view its source and
 * then fills the page label, the notice and the window size from what the report and the settings
 * say. Printing and page setup can lay the report out anew, so they refresh the view afterwards.
 * The window's size and maximized state pass between sessions through the settings store, written
 * in done and read in restoreSize.
 */
#include "platform/report/PreviewDialog.h"

#include "platform/report/Output.h"
#include "platform/report/PageView.h"
#include "platform/report/Report.h"
#include "platform/report/Texts.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/prompts/PromptService.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace rk {

namespace {
// Percentages, in the order the zoom box lists them. buildZoomBox preselects index 2, which is
// 100; a step added before it means changing that index too.
const int kZoomSteps[] = {50, 75, 100, 150, 200};
const QString kSettings = QStringLiteral("Preview");
const QString kSection = QStringLiteral("Window");
} // namespace

PreviewDialog::PreviewDialog(Report& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_view(new PageView(this))
{
    setObjectName(QStringLiteral("rkPreviewDialog"));
    setWindowTitle(texts::previewCaption + report.title());
    auto* bar = new QToolBar(this);
    addAction(bar, QStringLiteral("print"), QStringLiteral("打印"), &PreviewDialog::print);
    addAction(bar, QStringLiteral("pageSetup"), QStringLiteral("页面设置"), &PreviewDialog::pageSetup);
    addAction(bar, QStringLiteral("exportPdf"), QStringLiteral("导出PDF"), &PreviewDialog::exportPdf);
    bar->addSeparator();
    addAction(bar, QStringLiteral("first"), QStringLiteral("首页"), &PreviewDialog::firstPage);
    addAction(bar, QStringLiteral("previous"), QStringLiteral("上页"), &PreviewDialog::previousPage);
    addAction(bar, QStringLiteral("next"), QStringLiteral("下页"), &PreviewDialog::nextPage);
    addAction(bar, QStringLiteral("last"), QStringLiteral("末页"), &PreviewDialog::lastPage);
    bar->addSeparator();
    buildZoomBox();
    bar->addWidget(m_zoom);
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    QAction* close = addAction(bar, QStringLiteral("close"), QStringLiteral("关闭"), &PreviewDialog::reject);
    close->setShortcut(Qt::Key_Escape);


    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("rkNarrowColumns"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(8, 4, 8, 4);
    m_notice->setStyleSheet(QStringLiteral("background:#fff3c4;color:#7a3e00;"));
    layout->addWidget(m_notice);
    layout->addWidget(m_view, 1);

    // Connected before the source is set, so a page change reported while setting it is not
    // missed. The label is also filled directly below, so it doesn't depend on the signal coming.
    connect(m_view, &PageView::currentPageChanged, this, &PreviewDialog::showPage);
    m_view->setSource(&m_report);
    showPage(m_view->currentPage());
    showNotice();
    restoreSize();
}

// The size the operator last gave the preview; the first time, one that shows a whole page's
// width and as much of its height as the screen has room for.
void PreviewDialog::restoreSize()
{
    const QString saved = settings::SettingsStore::getSetting(kSettings, kSection, QStringLiteral("Size"));
    const QStringList parts = saved.split(QLatin1Char('x'));
    // "800x600" splits into 800 and 600. A missing setting gives one part and so an invalid size,
    // and a part that is no number becomes 0; isEmpty catches both, and the size hint is used.
    QSize wanted = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
    if (wanted.isEmpty())
        wanted = sizeHint();
    // A size kept from a larger screen is cut to this one: 2560x1440 on a screen with 1920x1040
    // available becomes 1920x1040.
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    resize(wanted);
    // Comes after resize, so leaving the maximized state has a normal size to go back to.
    if (settings::SettingsStore::getSetting(kSettings, kSection, QStringLiteral("Maximized")) == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// QDialog's accept and reject both end in done, so the size is kept whichever way the preview is
// closed.
void PreviewDialog::done(int result)
{
    // While maximized, size() is about that of the screen; normalGeometry holds the size to return
    // to. An empty one is not written, so the size saved earlier stays.
    const QSize kept = isMaximized() ? normalGeometry().size() : size();
    if (!kept.isEmpty())
        settings::SettingsStore::saveSetting(kSettings, kSection, QStringLiteral("Size"),
                                             QStringLiteral("%1x%2").arg(kept.width()).arg(kept.height()));
    settings::SettingsStore::saveSetting(kSettings, kSection, QStringLiteral("Maximized"),
                                         isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(result);
}

// The name becomes the object name that action() searches for. The slot may be an inherited member
// such as reject, which converts to a PreviewDialog member pointer.
QAction* PreviewDialog::addAction(QWidget* bar, const QString& name, const QString& text,
                                  void (PreviewDialog::*slot)())
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    bar->addAction(a);
    return a;
}

void PreviewDialog::buildZoomBox()
{
    m_zoom = new QComboBox(this);
    // The item data is what zoomChosen reads: a positive value is a percentage, while -1 and -2
    // stand for the two fit modes.
    for (int z : kZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoom->addItem(QStringLiteral("适合宽度"), -1);
    m_zoom->addItem(QStringLiteral("整页"), -2);
    m_zoom->setCurrentIndex(2);
    // activated is emitted for the user's choice only, not for setCurrentIndex in code.
    connect(m_zoom, &QComboBox::activated, this, &PreviewDialog::zoomChosen);
}

QAction* PreviewDialog::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QString PreviewDialog::pageLabel() const
{
    return m_pageLabel->text();
}

void PreviewDialog::showPage(int page)
{
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(m_report.pageCount()));
}

QString PreviewDialog::notice() const
{
    // isHidden tells whether the label itself was hidden, so the notice reads correctly even
    // before the dialog is shown, when isVisible would still be false.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void PreviewDialog::showNotice()
{
    const QStringList narrow = m_report.narrowColumns();
    m_notice->setText(narrow.isEmpty() ? QString() : texts::narrowColumns(narrow, texts::widenInDesigner));
    m_notice->setHidden(narrow.isEmpty());
}

void PreviewDialog::print()
{
    // Prints the records already fetched. The view is refreshed whatever the result, since the
    // report may have taken other paper before printing failed.
    m_report.printGenerated(this);
    m_view->refresh();
}

void PreviewDialog::pageSetup()
{
    if (m_report.pageSetup(this))
        m_view->refresh();
    // The total can change while the current page stays the same, so the label is rewritten here;
    // a new page width can also change which columns are too narrow.
    showPage(m_view->currentPage());
    showNotice();
}

void PreviewDialog::exportPdf()
{
    ui::FileRequest request;
    request.title = QStringLiteral("导出PDF");
    request.filter = texts::pdfFilter;
    request.suggestedName = ui::datedFileName(m_report.fileName(), QStringLiteral("pdf"));
    const QString path = ui::prompts().saveExport(request);
    if (path.isEmpty())
        return;
    // Writes the pages as they stand. Report::exportPdf would generate the report again first.
    if (writePdf(m_report, path, m_report.title()))
        ui::prompts().info(texts::exportPdfWritten(QDir::toNativeSeparators(path)));
    else
        ui::prompts().warn(texts::exportPdfFailed);
}

void PreviewDialog::firstPage()
{
    m_view->goToPage(1);
}

void PreviewDialog::previousPage()
{
    // There is no range check here: from page 1 this asks for page 0, and nextPage on the last
    // page asks for one beyond it. The limits are left to goToPage.
    m_view->goToPage(m_view->currentPage() - 1);
}

void PreviewDialog::nextPage()
{
    m_view->goToPage(m_view->currentPage() + 1);
}

void PreviewDialog::lastPage()
{
    m_view->goToPage(m_report.pageCount());
}

void PreviewDialog::zoomChosen(int index)
{
    const int value = m_zoom->itemData(index).toInt();
    if (value == -1)
        m_view->setFitMode(PageView::FitMode::Width);
    else if (value == -2)
        m_view->setFitMode(PageView::FitMode::Page);
    else {
        // The fit mode is switched off first, so none is in force when the chosen percentage
        // arrives.
        m_view->setFitMode(PageView::FitMode::None);
        m_view->setZoom(value);
    }
}

} // namespace rk
