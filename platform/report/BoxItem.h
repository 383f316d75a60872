#pragma once

#include "platform/report/Template.h"

#include <QGraphicsRectItem>

namespace rk {

class DesignScene;

// One box of a band: moves by dragging, resizes by its eight handles, writes its geometry
// back into the template as it changes.
class BoxItem : public QGraphicsRectItem {
public:
    BoxItem(DesignScene* scene, BandKind band, int index);
    BandKind band() const { return m_band; }
    int index() const { return m_index; }
    Box& box() const;
    void refresh();   // after a property changed

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    int handleAt(QPointF pos) const;   // 0..7 clockwise from top-left; -1 none
    QRectF handleRect(int handle) const;
    QString label() const;

    DesignScene* m_scene;
    BandKind m_band;
    int m_index;
    int m_handle = -1;
};

} // namespace rk
