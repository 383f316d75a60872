/*
 * Declares the designer's widget, which works on a borrowed report and leaves the view mode to its
 * scene, keeping just the modified flag and the last shown selection itself.
 */
#pragma once

#include "platform/report/DesignScene.h"

#include <QWidget>

class QActionGroup;
class QGraphicsView;
class QTabWidget;

namespace rk {

class FieldsPanel;
class PropertyPanel;
class Report;

// Edits a report object's template in place: toolbox, bands and boxes, property sheet, fields.
class DesignerWidget : public QWidget {
    Q_OBJECT
public:
    enum class ViewMode { Normal, Page };

    explicit DesignerWidget(QWidget* parent = nullptr);
    ~DesignerWidget() override;

    // Null detaches and empties the property sheet. Either way the modified flag is cleared.
    void attach(Report* report);
    Report* report() const { return m_report; }
    void postEdits();
    bool isModified() const { return m_modified; }
    void setModified(bool modified);
    ViewMode viewMode() const;
    void setViewMode(ViewMode mode);

    DesignScene* scene() const { return m_scene; }
    QGraphicsView* view() const { return m_view; }
    PropertyPanel* properties() const { return m_properties; }
    FieldsPanel* fields() const { return m_fields; }

Q_SIGNALS:
    void modifiedChanged(bool modified);

private:
    void buildToolbox(QWidget* bar);
    void showProperties();
    void changed();
    void propertyEdited();
    void insertField(const QString& name);

    // Not owned. changed() calls into it, so detach it before it is deleted.
    Report* m_report = nullptr;
    DesignScene* m_scene;
    QGraphicsView* m_view;
    PropertyPanel* m_properties;
    FieldsPanel* m_fields;
    QActionGroup* m_tools = nullptr;
    // The selection whose properties are on the sheet, compared by showProperties() to skip
    // needless refills.
    DesignScene::Selection m_shown;
    bool m_modified = false;
};

} // namespace rk
