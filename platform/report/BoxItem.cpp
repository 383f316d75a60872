/*
 * Shows one box of a band in the designer and turns mouse drags into changes of that box in the
 * template. The item holds no copy: box() finds the box by band and index each time, so the index
 * must stay right while the item lives. A press on a handle makes the moves stretch only the
 * item's rectangle until the release writes the geometry. Any other press goes to the base class,
 * whose moves reach itemChange(), which snaps, bounds and stores the position.
 */
#include "platform/report/BoxItem.h"

#include "platform/report/DesignScene.h"
#include "platform/report/Fonts.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace rk {

namespace {
constexpr int kHandle = 80;
constexpr int kMinSide = 60;
}

BoxItem::BoxItem(DesignScene* scene, BandKind band, int index) : m_scene(scene), m_band(band), m_index(index)
{
    setFlags(ItemIsSelectable | ItemIsMovable);
    setAcceptHoverEvents(true);
    refresh();
    // Set after refresh(), so the first setPos() does not pass through itemChange(), which could
    // shift the stored box and report an edit.
    setFlag(ItemSendsGeometryChanges);
}

Box& BoxItem::box() const
{
    return m_scene->tmpl()->band(m_band).boxes[size_t(m_index)];
}

void BoxItem::refresh()
{
    const QRect g = box().geom.normalized();
    setPos(box().geom.topLeft());
    // A box of 0 x 0 still gets 60 x 60 here, to be seen and grabbed, and a line at least 1 each
    // way; the stored geometry is left alone.
    setRect(0, 0, qMax(g.width(), box().kind == BoxKind::Line ? 1 : kMinSide), qMax(g.height(), box().kind == BoxKind::Line ? 1 : kMinSide));
    update();
}

QString BoxItem::label() const
{
    const Box& b = box();
    return b.kind == BoxKind::Text ? b.text : b.text + QLatin1Char('[') + b.source + QLatin1Char(']');
}

void BoxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const Box& b = box();
    const bool selected = option->state & QStyle::State_Selected;
    if (b.background.isValid())
        painter->fillRect(rect(), b.background);
    if (b.kind == BoxKind::Line) {
        painter->setPen(QPen(b.color, qMax(b.lineWidth, 10)));
        painter->drawLine(QPointF(0, 0), QPointF(b.geom.width(), b.geom.height()));
    } else if (b.kind == BoxKind::Rect) {
        painter->setPen(QPen(b.color, qMax(b.lineWidth, 10)));
        painter->drawRect(rect());
    } else {
        painter->setPen(QPen(QColor(150, 150, 150), 10, Qt::DotLine));
        painter->drawRect(rect());
        painter->setFont(twipFont(b.font.resolvedOver(m_scene->tmpl()->font)));
        painter->setPen(b.color);
        painter->drawText(rect(), int(b.align) | (b.wrap ? Qt::TextWordWrap : 0), label());
    }
    if (!selected)
        return;
    painter->setPen(QPen(Qt::blue, 10));
    painter->setBrush(Qt::blue);
    for (int h = 0; h < 8; ++h)
        painter->drawRect(handleRect(h));
}

QRectF BoxItem::handleRect(int handle) const
{
    const QRectF r = rect();
    // Clockwise from the top-left corner; the cursor shapes and the edge tests in mouseMoveEvent()
    // count on this order.
    const QPointF points[] = {r.topLeft(), {r.center().x(), r.top()}, r.topRight(), {r.right(), r.center().y()},
                              r.bottomRight(), {r.center().x(), r.bottom()}, r.bottomLeft(), {r.left(), r.center().y()}};
    return QRectF(points[handle] - QPointF(kHandle / 2.0, kHandle / 2.0), QSizeF(kHandle, kHandle));
}

int BoxItem::handleAt(QPointF pos) const
{
    if (!isSelected())
        return -1;
    for (int h = 0; h < 8; ++h)
        if (handleRect(h).contains(pos))
            return h;
    return -1;
}

QVariant BoxItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange) {
        const QPointF p = value.toPointF();
        return QPointF(qBound(0, m_scene->snap(int(p.x())), kMaxCoordinate),
                       qBound(0, m_scene->snap(int(p.y())), kMaxCoordinate));
    }
    if (change == ItemPositionHasChanged) {
        Box& b = box();
        const QPoint p = pos().toPoint();
        // A move that ends where the box already stands is not reported as an edit.
        if (p != b.geom.topLeft()) {
            b.geom.moveTo(p);
            m_scene->notifyEdited(false);
        }
    }
    return QGraphicsRectItem::itemChange(change, value);
}

void BoxItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const int h = handleAt(event->pos());
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor};
    // Opposite handles share a shape: 1 and 5 both leave 1, the vertical arrow.
    setCursor(h < 0 ? Qt::SizeAllCursor : shapes[h % 4]);
}

void BoxItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // When a handle is hit the base class does not see the press, so no drag of the whole item
    // begins.
    m_handle = handleAt(event->pos());
    if (m_handle < 0)
        QGraphicsRectItem::mousePressEvent(event);
}

void BoxItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_handle < 0) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    QRectF r = rect();
    const QPointF p(m_scene->snap(int(event->pos().x())), m_scene->snap(int(event->pos().y())));
    // A corner passes two of these tests: handle 2 sets the top and the right edge, handle 7 the
    // left one alone.
    if (m_handle <= 2)
        r.setTop(p.y());
    if (m_handle >= 4 && m_handle <= 6)
        r.setBottom(p.y());
    if (m_handle == 0 || m_handle >= 6)
        r.setLeft(p.x());
    if (m_handle >= 2 && m_handle <= 4)
        r.setRight(p.x());
    prepareGeometryChange();
    setRect(r.normalized());
}

void BoxItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_handle < 0) {
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    m_handle = -1;
    const QRectF r = rect();
    // A left or top handle moves the rectangle off its origin: at x 700 with left -200 the box
    // gets 500, and refresh() brings the rectangle back to 0.
    box().geom = QRect(qMax(0, int(pos().x() + r.left())), qMax(0, int(pos().y() + r.top())),
                       qMax(kMinSide, int(r.width())), qMax(kMinSide, int(r.height())));
    refresh();
    m_scene->notifyEdited(false);
}

} // namespace rk
