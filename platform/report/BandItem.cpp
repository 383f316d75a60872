/*
 * Draws one report band and lets the user drag its lower edge. A left press near that edge starts
 * a resize, and moves then change only the item's rectangle. The template gets the new height on
 * release, followed by the scene's edit notice.
 */
#include "platform/report/BandItem.h"

#include "platform/report/DesignScene.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace rk {

namespace {
constexpr int kEdge = 60;
}

BandItem::BandItem(DesignScene* scene, BandKind kind, int width, int height) : m_scene(scene), m_kind(kind)
{
    setRect(0, 0, width, height);
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

QString BandItem::caption(BandKind kind)
{
    // Indexed by the enumerator's value, so the names must stay in BandKind's order.
    static const char* const names[] = {"报表头", "页眉", "列标题", "明细", "页脚", "报表尾"};
    return QString::fromUtf8(names[int(kind)]);
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->fillRect(rect(), Qt::white);
    painter->setPen(QPen(option->state & QStyle::State_Selected ? Qt::blue : Qt::lightGray, 10));
    painter->drawRect(rect());
}

bool BandItem::onLowerEdge(QPointF pos) const
{
    // Hover and press both ask here, so a detail band with the grid enabled neither shows the
    // resize cursor nor starts a drag.
    return std::abs(pos.y() - rect().bottom()) <= kEdge && !(m_kind == BandKind::Detail && m_scene->tmpl()->grid.enabled);
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(onLowerEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_resizing = event->button() == Qt::LeftButton && onLowerEdge(event->pos());
    QGraphicsRectItem::mousePressEvent(event);
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_resizing)
        return;
    QRectF r = rect();
    // Bounded after snapping, so that snapping cannot carry the height out of range.
    r.setHeight(qBound(0, m_scene->snap(int(event->pos().y())), kMaxCoordinate));
    setRect(r);
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    if (!m_resizing)
        return;
    m_resizing = false;
    m_scene->tmpl()->band(m_kind).height = int(rect().height());
    m_scene->notifyEdited(true);
}

} // namespace rk
