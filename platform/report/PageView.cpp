/*
 * Shows a source's pages in one scrolling column, drawn from a small cache of images rendered at
 * the current zoom. Scroll positions, the current page and painting all rest on the same spacing,
 * taken from the first page's height. A change of source or zoom empties the cache and recomputes
 * the scroll ranges; while a fit mode is on, resizing also recomputes the zoom. The source is not
 * owned and must outlive its use here; null shows an empty view.
 */
#include "platform/report/PageView.h"

#include "platform/report/PageSource.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace rk {

namespace {
constexpr int kGap = 16;
constexpr size_t kCachedPages = 8;
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;
}

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
}

void PageView::setSource(const PageSource* source)
{
    m_source = source;
    refresh();
}

void PageView::refresh()
{
    // Cleared here because applyFit leaves the cache alone when the zoom comes out the same. Call
    // this after the source's content changes, or old images stay on show.
    m_cache.clear();
    applyFit();
    updateScrollBars();
    viewport()->update();
    notifyPage();
}

void PageView::setZoom(int percent)
{
    // Bounded before the comparison, so pushing past a limit neither drops the cache nor emits a
    // signal.
    percent = qBound(kMinZoom, percent, kMaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    m_cache.clear();
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged(m_zoom);
}

void PageView::setFitMode(FitMode mode)
{
    m_fit = mode;
    applyFit();
}

void PageView::applyFit()
{
    if (m_fit == FitMode::None || !m_source || m_source->pageCount() < 1)
        return;
    const QSize page = m_source->pageSizeTwips(1);
    const double dpiScale = logicalDpiX() / 1440.0;
    const double byWidth = (viewport()->width() - 2 * kGap) / (page.width() * dpiScale);
    const double byHeight = (viewport()->height() - 2 * kGap) / (page.height() * dpiScale);
    const double factor = m_fit == FitMode::Width ? byWidth : qMin(byWidth, byHeight);
    // Cut down, not rounded, so the fit errs on the small side. At 96 dpi an A4 page is about 794
    // pixels wide; a viewport of 832 less two gaps leaves 800, giving 100 percent.
    setZoom(int(factor * 100));
}

double PageView::pixelsPerTwip() const
{
    return m_zoom / 100.0 * logicalDpiX() / 1440.0;
}

QSize PageView::pagePixels(int page) const
{
    const QSize t = m_source->pageSizeTwips(page);
    // At least one pixel each way, as an image of zero size could not be painted on.
    return QSize(qMax(1, qRound(t.width() * pixelsPerTwip())), qMax(1, qRound(t.height() * pixelsPerTwip())));
}

int PageView::pageTop(int page) const
{
    // Pages of one source share a size in practice; the first page's height spaces them.
    return kGap + (page - 1) * (pagePixels(1).height() + kGap);
}

QSize PageView::sizeHint() const
{
    if (!m_source || m_source->pageCount() < 1)
        return QAbstractScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return QSize(contentWidth() + verticalScrollBar()->sizeHint().width() + frame, pageTop(2) + frame);
}

int PageView::contentWidth() const
{
    return m_source && m_source->pageCount() > 0 ? pagePixels(1).width() + 2 * kGap : 0;
}

void PageView::updateScrollBars()
{
    const int count = m_source ? m_source->pageCount() : 0;
    // The top of the page after the last is the height of the whole column, closing gap included.
    const int height = count > 0 ? pageTop(count + 1) : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth() - viewport()->width()));
}

int PageView::currentPage() const
{
    if (!m_source || m_source->pageCount() < 1)
        return 0;
    // The page a third of the way down the viewport counts as current. With pages 1123 pixels
    // high, a scroll of 900 and a viewport of 900, the point is 1200, and 1200 / 1139 + 1 gives
    // page 2.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 3;
    const int page = middle / (pagePixels(1).height() + kGap) + 1;
    return qBound(1, page, m_source->pageCount());
}

void PageView::goToPage(int page)
{
    if (!m_source || m_source->pageCount() < 1)
        return;
    page = qBound(1, page, m_source->pageCount());
    verticalScrollBar()->setValue(pageTop(page) - kGap);
    notifyPage();
}

void PageView::notifyPage()
{
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

// Keeps the most recently used page in front and drops the last one beyond the limit. The
// reference holds only until the image is evicted or the cache cleared, so use it before asking
// for more pages.
const QImage& PageView::pageImage(int page)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == page) {
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().second;
        }
    }
    QImage image(pagePixels(page), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Its own scope ends the painter before the image is moved into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(pixelsPerTwip(), pixelsPerTwip());
        m_source->renderPage(painter, page);
    }
    m_cache.emplace_front(page, std::move(image));
    if (m_cache.size() > kCachedPages)
        m_cache.pop_back();
    return m_cache.front().second;
}

void PageView::paintEvent(QPaintEvent*)
{
    if (!m_source || m_source->pageCount() < 1)
        return;
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int x = qMax(kGap, (viewport()->width() - pagePixels(1).width()) / 2) - horizontalScrollBar()->value();
    // Starts at or just before the first visible page: with a spacing of 1139, a scroll of 2400
    // starts at page 2, which ends at 2278 and is skipped below.
    for (int page = qMax(1, top / (pagePixels(1).height() + kGap)); page <= m_source->pageCount(); ++page) {
        const int y = pageTop(page);
        if (y > bottom)
            break;
        if (y + pagePixels(page).height() < top)
            continue;
        const QImage& image = pageImage(page);
        painter.drawImage(x, y - top, image);
        painter.setPen(Qt::black);
        painter.drawRect(QRect(QPoint(x, y - top), image.size()).adjusted(-1, -1, 0, 0));
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
    // Needed even after applyFit, which leaves the ranges alone when the zoom does not change.
    updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Fitting is switched off first, or the next resize would undo the zoom chosen by wheel.
        m_fit = FitMode::None;
        setZoom(m_zoom + (event->angleDelta().y() > 0 ? 10 : -10));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    notifyPage();
}

} // namespace rk
