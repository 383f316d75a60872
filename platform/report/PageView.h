#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <list>

namespace rk {

class PageSource;

// The pages of a source one below the other; only pages in sight are painted, and the last
// few are kept as images so scrolling back costs nothing.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class FitMode { None, Width, Page };

    explicit PageView(QWidget* parent = nullptr);

    void setSource(const PageSource* source);
    void refresh();   // after the source repaginated
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    FitMode fitMode() const { return m_fit; }
    void setFitMode(FitMode mode);
    int currentPage() const;
    void goToPage(int page);
    QSize sizeHint() const override;   // a whole page, with room for the scroll bar

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerTwip() const;
    QSize pagePixels(int page) const;
    int pageTop(int page) const;
    int contentWidth() const;
    const QImage& pageImage(int page);
    void updateScrollBars();
    void applyFit();
    void notifyPage();

    const PageSource* m_source = nullptr;
    int m_zoom = 100;
    FitMode m_fit = FitMode::None;
    int m_lastPage = 0;
    std::list<std::pair<int, QImage>> m_cache;   // most recent first
};

} // namespace rk
