#pragma once

#include <QGraphicsRectItem>

namespace rk {

class DesignScene;

// The detail grid as title row(s) and one sample row naming each column's field.
class GridItem : public QGraphicsRectItem {
public:
    GridItem(DesignScene* scene, int bodyWidth);
    static int heightOf(const DesignScene& scene);

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    DesignScene* m_scene;
};

} // namespace rk
