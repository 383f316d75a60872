#pragma once

#include "platform/report/Template.h"

#include <QGraphicsScene>

namespace rk {

class BandItem;

// The template laid out in twips for editing: one band item per band with its boxes, the
// detail grid in the detail band. Edits go straight into the template.
class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum class Tool { Select, Text, Field, Parameter, System, Line, Rect };
    struct Selection {
        enum class Kind { None, Box, Band, Grid };
        Kind kind = Kind::None;
        BandKind band = BandKind::ReportHeader;
        int box = -1;
    };
    static constexpr int kSnap = 60;
    static constexpr int kCaption = 280;

    explicit DesignScene(QObject* parent = nullptr);

    void setTemplate(Template* t);
    Template* tmpl() const { return m_t; }
    void setPageView(bool page);
    bool pageView() const { return m_pageView; }
    void rebuild();   // after anything that adds, removes or resizes bands or boxes
    void setTool(Tool tool) { m_tool = tool; }
    Tool tool() const { return m_tool; }
    void setSnapping(bool on) { m_snapping = on; }
    int snap(int twips) const;

    Selection selection() const;
    void select(const Selection& s);
    int addBox(BandKind band, BoxKind kind, QRect geom, const QString& source = {});
    void deleteSelected();
    void moveSelected(int dx, int dy);
    BandItem* bandAt(QPointF scenePos) const;

    // Called by the items when the operator changed the template through them.
    void notifyEdited(bool relayout);

Q_SIGNALS:
    void edited();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void placeBands();
    std::vector<BandKind> bandOrder() const;
    BoxKind toolKind() const;

    Template* m_t = nullptr;
    bool m_pageView = false;
    bool m_snapping = true;
    Tool m_tool = Tool::Select;
    std::vector<BandItem*> m_bands;
    QGraphicsRectItem* m_rubber = nullptr;
    QPointF m_pressAt;
    bool m_relayoutPending = false;
};

} // namespace rk
