#pragma once

#include "platform/report/Template.h"

#include <QGraphicsRectItem>

namespace rk {

class DesignScene;

// One band at body width; its boxes are children. Dragging the lower edge sets the height.
class BandItem : public QGraphicsRectItem {
public:
    BandItem(DesignScene* scene, BandKind kind, int width, int height);
    BandKind kind() const { return m_kind; }
    static QString caption(BandKind kind);

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool onLowerEdge(QPointF pos) const;

    DesignScene* m_scene;
    BandKind m_kind;
    bool m_resizing = false;
};

} // namespace rk
