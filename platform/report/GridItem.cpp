/*
 * Draws the template's detail grid as a block of titles above one sample row. The constructor
 * fixes the rectangle from the grid's heights, while paint reads the scene's template afresh each
 * time. The scene is held as a plain pointer, so it must outlive the item.
 */
#include "platform/report/GridItem.h"

#include "platform/report/DesignScene.h"
#include "platform/report/Fonts.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace rk {

GridItem::GridItem(DesignScene* scene, int bodyWidth) : m_scene(scene)
{
    setRect(0, 0, bodyWidth, heightOf(*scene));
    setFlag(ItemIsSelectable);
}

// The same sum as paint lays out: title height, doubled when there are groups, plus one row.
// Change both together, or the drawing leaves the item's rectangle.
int GridItem::heightOf(const DesignScene& scene)
{
    const DetailGrid& g = scene.tmpl()->grid;
    return (g.hasGroups() ? 2 : 1) * g.titleHeight + g.rowHeight;
}

void GridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const Template& t = *m_scene->tmpl();
    const DetailGrid& g = t.grid;
    const int titles = (g.hasGroups() ? 2 : 1) * g.titleHeight;
    // Lines under 10 twips, zero included, are drawn at 10.
    painter->setPen(QPen(Qt::black, qMax(g.lineWidth, 10)));
    painter->setFont(twipFont(g.titleFont.resolvedOver(g.font.resolvedOver(t.font))));
    int x = 0;
    for (const GridColumn& c : g.columns) {
        const QRect title(x, 0, c.width, titles);
        const QRect sample(x, titles, c.width, g.rowHeight);
        painter->drawRect(title);
        painter->drawRect(sample);
        const QString caption = c.group.isEmpty() ? c.title : c.group + QLatin1Char('/') + c.title;
        painter->drawText(title, Qt::AlignCenter | Qt::TextWordWrap, caption);
        painter->drawText(sample.adjusted(40, 0, -40, 0), int(c.align | Qt::AlignVCenter), QLatin1Char('[') + c.field + QLatin1Char(']'));
        x += c.width;
    }
    if (g.columns.empty())
        painter->drawText(rect(), Qt::AlignCenter, g.autoColumns ? QStringLiteral("[自动列]") : QString());
    if (option->state & QStyle::State_Selected) {
        painter->setPen(QPen(Qt::blue, 20));
        painter->drawRect(rect());
    }
}

} // namespace rk
