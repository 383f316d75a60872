/*
 * Draws a template as graphics items and turns mouse, key and drag-and-drop input into edits of
 * it. The template is the lasting state and the items are a throwaway picture: rebuild() deletes
 * them all, lays the bands out again and restores the selection by band and index. Rubber-band
 * drawing and field drops both end in addBox(), which changes the template first, then rebuilds,
 * selects and emits edited(). Changes reported by the items arrive through notifyEdited(), and a
 * relayout they ask for waits until the mouse button is released.
 */
#include "platform/report/DesignScene.h"

#include "platform/report/BandItem.h"
#include "platform/report/BoxItem.h"
#include "platform/report/GridItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPen>
#include <QSignalBlocker>

namespace rk {

namespace {
const char* const kFieldMime = "application/x-rk-field";
constexpr int kMinShown = 120;   // an empty band stays visible and can be dragged open
constexpr int kGap = 120;
}

DesignScene::DesignScene(QObject* parent) : QGraphicsScene(parent)
{
}

// The scene keeps a plain pointer and edits through it, so the template must stay alive until
// another one is set. Null leaves the scene empty.
void DesignScene::setTemplate(Template* t)
{
    m_t = t;
    rebuild();
}

void DesignScene::setPageView(bool page)
{
    m_pageView = page;
    rebuild();
}

int DesignScene::snap(int twips) const
{
    // Dividing as double lets qRound pick the nearest grid step: 100 / 60 is 1.67, which gives
    // 120, while 80 gives 60.
    return m_snapping ? qRound(twips / double(kSnap)) * kSnap : twips;
}

std::vector<BandKind> DesignScene::bandOrder() const
{
    // The page view follows the printed sheet, with the page header on top; the other view nests
    // the page bands inside the report bands.
    if (m_pageView)
        return {BandKind::PageHeader, BandKind::ReportHeader, BandKind::ColumnHeader, BandKind::Detail,
                BandKind::ReportFooter, BandKind::PageFooter};
    return {BandKind::ReportHeader, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
            BandKind::PageFooter, BandKind::ReportFooter};
}

void DesignScene::rebuild()
{
    // The selection comes back as it was, so listeners hear nothing.
    const QSignalBlocker quiet(this);
    const Selection kept = selection();
    // clear() deletes the items these pointers refer to, so they are dropped first.
    m_rubber = nullptr;
    m_bands.clear();
    clear();
    if (!m_t)
        return;
    placeBands();
    // Set explicitly because a scene rectangle left to Qt grows with its items but doesn't shrink
    // again.
    setSceneRect(itemsBoundingRect().adjusted(-400, -400, 400, 400));
    select(kept);
}

void DesignScene::placeBands()
{
    const QRect body = m_t->page.bodyRect();
    if (m_pageView) {
        // The body's corner is the scene origin, so the sheet starts at negative coordinates, left
        // and above by the margins.
        addRect(QRect(-body.topLeft(), m_t->page.pageSize()), QPen(Qt::black, 10), Qt::white);
        addRect(QRect(QPoint(0, 0), body.size()), QPen(Qt::gray, 10, Qt::DashLine));
    }
    int y = 0;
    for (BandKind kind : bandOrder()) {
        const Band& band = m_t->band(kind);
        const bool grid = kind == BandKind::Detail && m_t->grid.enabled;
        const int height = grid ? GridItem::heightOf(*this) : qMax(band.height, kMinShown);
        // Pushes the page footer to the bottom of the body: with a body of 14000 and a footer of
        // 600 it starts at 13400, or lower if the bands above already reach past that.
        if (m_pageView && kind == BandKind::PageFooter)
            y = qMax(y, body.height() - height);
        if (!m_pageView) {
            auto* caption = addRect(QRect(0, y, body.width(), kCaption), QPen(Qt::NoPen), QColor(220, 226, 236));
            auto* text = addSimpleText(BandItem::caption(kind));
            text->setParentItem(caption);
            text->setFont(QFont(QString(), 1));
            QFont f = text->font();
            f.setPixelSize(kCaption * 2 / 3);
            text->setFont(f);
            // The caption rectangle carries y in its geometry while its own position stays at 0,0,
            // so the child text needs y added as well.
            text->setPos(60, y + kCaption / 8);
            y += kCaption;
        }
        auto* item = new BandItem(this, kind, body.width(), height);
        // Boxes are children of the band item, so their coordinates count from the band's corner,
        // as in the template.
        item->setPos(0, y);
        addItem(item);
        m_bands.push_back(item);
        if (grid)
            (new GridItem(this, body.width()))->setParentItem(item);
        else
            for (int i = 0; i < int(band.boxes.size()); ++i)
                (new BoxItem(this, kind, i))->setParentItem(item);
        y += height + (m_pageView ? 0 : kGap);
    }
}

// Describes only the first selected item, so a rebuild while several are selected brings back just
// one.
DesignScene::Selection DesignScene::selection() const
{
    Selection s;
    const QList<QGraphicsItem*> items = selectedItems();
    if (items.isEmpty())
        return s;
    if (auto* box = dynamic_cast<BoxItem*>(items.first()))
        return {Selection::Kind::Box, box->band(), box->index()};
    if (auto* band = dynamic_cast<BandItem*>(items.first()))
        return {Selection::Kind::Band, band->kind(), -1};
    if (dynamic_cast<GridItem*>(items.first()))
        return {Selection::Kind::Grid, BandKind::Detail, -1};
    return s;
}

// Matches by band and index, since items don't survive a rebuild. A box index that no longer
// exists, or kind None, leaves nothing selected.
void DesignScene::select(const Selection& s)
{
    clearSelection();
    for (QGraphicsItem* item : items()) {
        const bool match = (s.kind == Selection::Kind::Box && dynamic_cast<BoxItem*>(item)
                            && static_cast<BoxItem*>(item)->band() == s.band && static_cast<BoxItem*>(item)->index() == s.box)
                           || (s.kind == Selection::Kind::Band && dynamic_cast<BandItem*>(item)
                               && static_cast<BandItem*>(item)->kind() == s.band)
                           || (s.kind == Selection::Kind::Grid && dynamic_cast<GridItem*>(item));
        if (match)
            item->setSelected(true);
    }
}

BoxKind DesignScene::toolKind() const
{
    switch (m_tool) {
    case Tool::Field: return BoxKind::Field;
    case Tool::Parameter: return BoxKind::Parameter;
    case Tool::System: return BoxKind::System;
    case Tool::Line: return BoxKind::Line;
    case Tool::Rect: return BoxKind::Rect;
    default: return BoxKind::Text;
    }
}

// Needs a template to be set. The box goes to the end of the band's list, so existing indexes stay
// valid, and the new index is returned.
int DesignScene::addBox(BandKind band, BoxKind kind, QRect geom, const QString& source)
{
    Box box;
    box.kind = kind;
    box.geom = geom;
    box.source = source;
    // Without a given source the first declared field or parameter is taken; if there are none the
    // source stays empty.
    if (source.isEmpty()) {
        if (kind == BoxKind::Field && !m_t->fields.empty())
            box.source = m_t->fields.front().name;
        else if (kind == BoxKind::Parameter && !m_t->parameters.empty())
            box.source = m_t->parameters.front().name;
        else if (kind == BoxKind::System)
            box.source = QStringLiteral("title");
    }
    if (kind == BoxKind::Text)
        box.text = QStringLiteral("文本");
    auto& boxes = m_t->band(band).boxes;
    boxes.push_back(box);
    const int index = int(boxes.size()) - 1;
    // The new box has no item until the rebuild, so selecting it has to come after.
    rebuild();
    select({Selection::Kind::Box, band, index});
    notifyEdited(false);
    return index;
}

void DesignScene::deleteSelected()
{
    std::vector<std::pair<BandKind, int>> doomed;
    for (QGraphicsItem* item : selectedItems())
        if (auto* box = dynamic_cast<BoxItem*>(item))
            doomed.emplace_back(box->band(), box->index());
    if (doomed.empty())
        return;
    // Highest index first, so an erase never shifts one still to come: for boxes 1 and 3, erasing
    // 1 first would turn 3 into 2.
    std::sort(doomed.begin(), doomed.end(), [](auto a, auto b) { return a.second > b.second; });
    for (const auto& [band, index] : doomed) {
        auto& boxes = m_t->band(band).boxes;
        boxes.erase(boxes.begin() + index);
    }
    // Otherwise the rebuild would reselect by index and pick the box that moved into the deleted
    // one's place.
    clearSelection();
    rebuild();
    notifyEdited(false);
}

// Each box is clamped on its own at the band's left and top edge: one at x 10 moved by -20 stops
// at 0.
void DesignScene::moveSelected(int dx, int dy)
{
    for (QGraphicsItem* item : selectedItems())
        if (auto* box = dynamic_cast<BoxItem*>(item))
            box->setPos(qMax(0.0, box->pos().x() + dx), qMax(0.0, box->pos().y() + dy));
}

BandItem* DesignScene::bandAt(QPointF scenePos) const
{
    for (BandItem* band : m_bands)
        if (band->sceneBoundingRect().contains(scenePos))
            return band;
    return nullptr;
}

void DesignScene::notifyEdited(bool relayout)
{
    // A pending request is kept even if later edits in the same drag need no relayout.
    m_relayoutPending = m_relayoutPending || relayout;
    Q_EMIT edited();
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    BandItem* band = bandAt(event->scenePos());
    // Anything but a left press on a band with a drawing tool goes to Qt's own selecting and
    // dragging.
    if (m_tool == Tool::Select || !band || event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    m_pressAt = event->scenePos();
    m_rubber = addRect(QRectF(m_pressAt, m_pressAt), QPen(Qt::blue, 10, Qt::DashLine));
}

void DesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_rubber)
        m_rubber->setRect(QRectF(m_pressAt, event->scenePos()).normalized());
    else
        QGraphicsScene::mouseMoveEvent(event);
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_rubber) {
        BandItem* band = bandAt(m_pressAt);
        const QRectF r = m_rubber->rect();
        // Deleted before addBox(), whose rebuild clears the scene.
        delete m_rubber;
        m_rubber = nullptr;
        if (band) {
            const QPointF local = band->mapFromScene(r.topLeft());
            // Movement under one grid step both ways counts as a click and gets the default size.
            // A drag of 1000 by 200 becomes 1020 by 180.
            const QSize size = r.width() < kSnap && r.height() < kSnap ? QSize(1800, 300)
                                                                         : QSize(snap(int(r.width())), snap(int(r.height())));
            addBox(band->kind(), toolKind(), QRect(QPoint(snap(int(local.x())), snap(int(local.y()))), size));
        }
        return;
    }
    QGraphicsScene::mouseReleaseEvent(event);
    // Rebuilding destroys the item being dragged, so it happens only after the base class has
    // delivered the release to it.
    if (m_relayoutPending) {
        m_relayoutPending = false;
        rebuild();
    }
}

void DesignScene::keyPressEvent(QKeyEvent* event)
{
    // Twips per key press; Shift gives the fine step.
    const int step = event->modifiers() & Qt::ShiftModifier ? 1 : 20;
    switch (event->key()) {
    case Qt::Key_Left: moveSelected(-step, 0); break;
    case Qt::Key_Right: moveSelected(step, 0); break;
    case Qt::Key_Up: moveSelected(0, -step); break;
    case Qt::Key_Down: moveSelected(0, step); break;
    case Qt::Key_Delete: deleteSelected(); break;
    default: QGraphicsScene::keyPressEvent(event); return;
    }
    event->accept();
}

void DesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Only the format is checked on entry; whether a band lies under the cursor is tested on each
    // move.
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMime)));
}

void DesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(event->mimeData()->hasFormat(QLatin1String(kFieldMime)) && bandAt(event->scenePos()));
}

void DesignScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    BandItem* band = bandAt(event->scenePos());
    if (!band || !event->mimeData()->hasFormat(QLatin1String(kFieldMime)))
        return;
    const QPointF at = band->mapFromScene(event->scenePos());
    // The payload is the field's name in UTF-8. A drop makes a Field box whatever tool is active.
    addBox(band->kind(), BoxKind::Field, QRect(snap(int(at.x())), snap(int(at.y())), 1800, 300),
           QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMime))));
    event->acceptProposedAction();
}

} // namespace rk
