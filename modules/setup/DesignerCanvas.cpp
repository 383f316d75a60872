/*
 * Paints the designer's backdrop: the whole widget in one tone, then the bill head over it with a
 * dashed edge. The head height is held in twips and converted on each headArea() call.
 */
#include "modules/setup/DesignerCanvas.h"

#include "billframe/editor/BillHeadPanel.h"
#include "platform/ui/grid/GridUnits.h"

#include <QPainter>

namespace {

int px(int twips)
{
    return ui::GridUnits::twipsToPixels(twips, ui::GridUnits::screenDpi());
}

} // namespace

DesignerCanvas::DesignerCanvas(QWidget* parent)
    : QWidget(parent), m_headHeight(BillHeadPanel::heightFor(BillHeadPanel::Top))
{
    setObjectName(QStringLiteral("canvas"));
}

QRect DesignerCanvas::headArea() const
{
    return QRect(0, px(BillHeadPanel::Top), px(BillHeadPanel::DesignWidth), px(m_headHeight));
}

void DesignerCanvas::fitHead(int lowest)
{
    m_headHeight = BillHeadPanel::heightFor(lowest);
    update();
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.fillRect(headArea(), palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Dark), 1, Qt::DashLine));
    // QPainter draws a one-pixel outline one pixel past the rectangle's right and bottom, hence
    // the shrinking by one.
    painter.drawRect(headArea().adjusted(0, 0, -1, -1));
}
