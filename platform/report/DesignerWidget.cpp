/*
 * Puts the drawing scene, the property sheet and the field list side by side and keeps them in
 * step with one report's template. Edits made in the scene go to changed(), which touches the
 * report and marks the widget modified; edits from either panel go to propertyEdited(), which
 * rebuilds the scene first and then takes the same path. A new selection in the scene refills the
 * property sheet through showProperties(). Nothing is editable until attach() has handed a
 * template to both the scene and the field list.
 */
#include "platform/report/DesignerWidget.h"

#include "platform/report/ColumnsEditor.h"
#include "platform/report/FieldsPanel.h"
#include "platform/report/PropertyPanel.h"
#include "platform/report/PropertySets.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QActionGroup>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>

namespace rk {

namespace {
bool sameSelection(const DesignScene::Selection& a, const DesignScene::Selection& b)
{
    return a.kind == b.kind && a.band == b.band && a.box == b.box;
}
}

DesignerWidget::DesignerWidget(QWidget* parent)
    : QWidget(parent), m_scene(new DesignScene(this)), m_view(new QGraphicsView(m_scene)),
      m_properties(new PropertyPanel), m_fields(new FieldsPanel)
{
    auto* toolbox = new QToolBar(this);
    toolbox->setOrientation(Qt::Vertical);
    toolbox->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildToolbox(toolbox);

    // Scene units are twips, 1440 to the inch, so at 96 dpi the factor is 96 / 1440 = 0.067 and
    // one inch in the template covers 96 pixels.
    const double scale = logicalDpiX() / 1440.0;
    m_view->scale(scale, scale);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setAcceptDrops(true);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* tabs = new QTabWidget;
    tabs->addTab(m_properties, QStringLiteral("属性"));
    tabs->addTab(m_fields, QStringLiteral("字段"));
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_view);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(0, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbox);
    layout->addWidget(splitter, 1);

    connect(m_scene, &DesignScene::edited, this, &DesignerWidget::changed);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerWidget::showProperties);
    connect(m_properties, &PropertyPanel::edited, this, &DesignerWidget::propertyEdited);
    connect(m_fields, &FieldsPanel::edited, this, &DesignerWidget::propertyEdited);
    connect(m_fields, &FieldsPanel::insertRequested, this, &DesignerWidget::insertField);
}

// The scene dies with this widget and reports its emptied selection on the way out.
DesignerWidget::~DesignerWidget()
{
    // Child objects are deleted by the base class destructor, after the members of this class are
    // gone, so a late selectionChanged must not reach showProperties().
    m_scene->disconnect(this);
}

void DesignerWidget::buildToolbox(QWidget* bar)
{
    m_tools = new QActionGroup(this);
    // Select has to stay first in this list: the handler below finds its action with
    // actions().first().
    const std::pair<const char*, DesignScene::Tool> tools[] = {
        {"选择", DesignScene::Tool::Select}, {"文本", DesignScene::Tool::Text},
        {"字段", DesignScene::Tool::Field},  {"参数", DesignScene::Tool::Parameter},
        {"系统值", DesignScene::Tool::System}, {"直线", DesignScene::Tool::Line},
        {"矩形", DesignScene::Tool::Rect}};
    for (const auto& [text, tool] : tools) {
        QAction* a = m_tools->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        a->setChecked(tool == DesignScene::Tool::Select);
        // The tool is copied into the lambda, because the loop variable is gone by the time the
        // action is triggered.
        connect(a, &QAction::triggered, this, [this, t = tool] { m_scene->setTool(t); });
        bar->addAction(a);
    }
    QAction* snap = new QAction(QStringLiteral("对齐网格"), this);
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, m_scene, &DesignScene::setSnapping);
    bar->addAction(snap);
    // A tool adds one box, then selecting takes over again.
    connect(m_scene, &DesignScene::edited, this, [this] {
        // setChecked() does not emit triggered, so the scene's tool and the checked button have to
        // be reset separately.
        if (m_scene->tool() != DesignScene::Tool::Select) {
            m_scene->setTool(DesignScene::Tool::Select);
            m_tools->actions().first()->setChecked(true);
        }
    });
}

void DesignerWidget::attach(Report* report)
{
    // Without this the previous report would go on rebuilding the scene and setting the modified
    // flag for the new one.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    Template* t = report ? &report->tmpl() : nullptr;
    m_scene->setTemplate(t);
    m_fields->setTemplate(t);
    // Box -2 marks that nothing is shown yet. It gets showProperties() past its comparison even
    // when the selection looks the same as under the previous template.
    m_shown = DesignScene::Selection{DesignScene::Selection::Kind::Band, BandKind::Detail, -2};
    showProperties();
    if (report) {
        connect(report, &Report::templateChanged, this, [this] {
            m_scene->rebuild();
            m_fields->reload();
            changed();
        });
        connect(report, &Report::saved, this, [this] { setModified(false); });
    }
    setModified(false);
}

void DesignerWidget::postEdits()
{
    m_properties->commit();
}

void DesignerWidget::setModified(bool modified)
{
    // Listeners hear of real transitions only, so a hundred edits in a row emit one signal.
    if (modified == m_modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

DesignerWidget::ViewMode DesignerWidget::viewMode() const
{
    return m_scene->pageView() ? ViewMode::Page : ViewMode::Normal;
}

void DesignerWidget::setViewMode(ViewMode mode)
{
    m_scene->setPageView(mode == ViewMode::Page);
}

void DesignerWidget::changed()
{
    if (m_report)
        m_report->tmpl();   // drops the report's cached pages
    setModified(true);
}

void DesignerWidget::propertyEdited()
{
    // The panels change the template behind the scene's back, so its items are rebuilt from it.
    // Edits that start in the scene skip this step.
    m_scene->rebuild();
    changed();
}

void DesignerWidget::showProperties()
{
    const DesignScene::Selection s = m_scene->selection();
    // A signal that ends on the selection already shown leaves the sheet alone, so its editors are
    // not replaced under the user.
    if (sameSelection(s, m_shown))
        return;
    m_shown = s;
    Template* t = m_scene->tmpl();
    if (!t) {
        m_properties->setProperties({});
        return;
    }
    using Kind = DesignScene::Selection::Kind;
    switch (s.kind) {
    case Kind::Box: m_properties->setProperties(PropertySets::forBox(t, s.band, s.box)); break;
    case Kind::Band: m_properties->setProperties(PropertySets::forBand(t, s.band)); break;
    case Kind::Grid: {
        // A fresh editor is made each time the grid is selected and handed to the panel along with
        // the grid's properties.
        auto* columns = new ColumnsEditor(t);
        connect(columns, &ColumnsEditor::edited, this, &DesignerWidget::propertyEdited);
        m_properties->setProperties(PropertySets::forGrid(t), columns);
        break;
    }
    case Kind::None: m_properties->setProperties(PropertySets::forTemplate(t)); break;
    }
}

void DesignerWidget::insertField(const QString& name)
{
    const DesignScene::Selection s = m_scene->selection();
    // A selected box or band decides where the field goes; with no selection, or with the grid
    // selected, it goes to the report header. The new box is 1800 by 300 twips, which is 1.25
    // inches wide.
    const BandKind band = s.kind == DesignScene::Selection::Kind::None || s.kind == DesignScene::Selection::Kind::Grid
                              ? BandKind::ReportHeader
                              : s.band;
    m_scene->addBox(band, BoxKind::Field, QRect(0, 0, 1800, 300), name);
}

} // namespace rk
