#pragma once

#include <QSize>

class QPainter;

namespace rk {

// Anything the page view, the printer and the PDF writer can show. Pages count from 1; the
// painter's logical unit is one twip.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual QSize pageSizeTwips(int page) const = 0;
    virtual void renderPage(QPainter& painter, int page) const = 0;
};

} // namespace rk
