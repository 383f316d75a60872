/*
 * Drives the report designer through its own widgets and checks that each edit lands in the
 * template of the attached report. A test selects something in the scene, which decides the
 * editors the property sheet offers, then changes an editor, clicks the canvas or sends a key, and
 * reads the result from report.tmpl(). Lengths are typed in millimetres and stored as whole twips.
 * The modified flag is followed along the way: edits set it, saving clears it, and merely looking
 * at another view leaves it alone.
 */
#include "platform/report/BandItem.h"
#include "platform/report/ColumnsEditor.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/DesignerWidget.h"
#include "platform/report/FieldsPanel.h"
#include "platform/report/PropertyPanel.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using Selection = rk::DesignScene::Selection;

// Gives each test a purchase bill already open in a visible designer. The scripted dialog answers
// come from PromptedTest.
class reportDesigner : public rktest::PromptedTest {
protected:
    // The template is set before attach(), so the designer opens on the finished bill and starts
    // out unmodified.
    void SetUp() override
    {
        PromptedTest::SetUp();
        report.setTemplate(rk::DefaultTemplates::bill(1));
        designer.resize(1400, 900);
        designer.show();
        designer.attach(&report);
        original = report.tmpl();
    }
    // Finds the property editor with the given label, which must belong to the current selection,
    // so select first. The cast gives null when the editor is a different kind of widget, and the
    // failure then names the label.
    template <typename W>
    W* editor(const QString& label)
    {
        W* w = qobject_cast<W*>(designer.properties()->editor(label));
        EXPECT_NE(w, nullptr) << label.toStdString();
        return w;
    }
    // Clicks at a point given in scene coordinates by mapping it to the viewport, where a graphics
    // view takes its mouse events. sendEvent() delivers at once, so the effect can be checked on
    // the next line. The release carries no pressed buttons, because Qt reports the state after
    // the event.
    void clickScene(QPointF scenePos)
    {
        QWidget* viewport = designer.view()->viewport();
        const QPoint at = designer.view()->mapFromScene(scenePos);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        }
    }
    // Sends the key straight to the scene, so the result does not depend on which window has the
    // focus.
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(designer.scene(), &e);
    }

    // Declared before the designer so that it is destroyed after it: the designer holds on to this
    // report from attach() onwards.
    rk::Report report;
    rk::DesignerWidget designer;
    rk::Template original;
};

TEST_F(reportDesigner, PropertyEditsChangeTheTemplateAndSetTheModifiedFlag)
{
    int modified = 0;
    QObject::connect(&designer, &rk::DesignerWidget::modifiedChanged, [&] { ++modified; });
    EXPECT_FALSE(designer.isModified());
    designer.scene()->select({Selection::Kind::Box, rk::BandKind::ReportHeader, 1});
    auto* text = editor<QLineEdit>(QStringLiteral("文本"));
    text->setText(QStringLiteral("单号："));
    // setText() does not emit editingFinished, the signal a real user causes with Enter or by
    // leaving the field, so the test emits it to commit the text.
    Q_EMIT text->editingFinished();
    // headerText() counts from 1, so number 2 is the box with index 1 selected above.
    EXPECT_EQ(report.headerText(2), QStringLiteral("单号："));
    EXPECT_TRUE(designer.isModified());
    ASSERT_EQ(modified, 1);

    // 50 mm are 50 / 25.4 · 1440 = 2834.6 twips, stored as 2835.
    editor<QDoubleSpinBox>(QStringLiteral("宽"))->setValue(50.0);
    EXPECT_EQ(report.tmpl().band(rk::BandKind::ReportHeader).boxes[1].geom.width(), 2835);
    editor<QComboBox>(QStringLiteral("对齐"))->setCurrentIndex(5);
    EXPECT_EQ(report.tmpl().band(rk::BandKind::ReportHeader).boxes[1].align, Qt::AlignRight | Qt::AlignVCenter);

    // Called only for its effect on the flag; the bytes themselves are not needed.
    report.toBytes();
    EXPECT_FALSE(designer.isModified()) << "saving clears the flag";
}

TEST_F(reportDesigner, PostEditsCommitsTextStillBeingTyped)
{
    // With nothing selected the property sheet shows the settings of the report itself, the title
    // among them.
    designer.scene()->select({});
    designer.scene()->clearSelection();
    auto* title = editor<QLineEdit>(QStringLiteral("标题"));
    title->setText(QStringLiteral("新标题"));
    // The typed text is still only in the editor, as no editingFinished has been sent. postEdits()
    // has to fetch it from there, or a save in the middle of typing would lose it.
    EXPECT_EQ(report.title(), QStringLiteral("采购入库单"));
    designer.postEdits();
    EXPECT_EQ(report.title(), QStringLiteral("新标题"));
    EXPECT_TRUE(designer.isModified());
}

TEST_F(reportDesigner, ToolsAddBoxesAndDeleteRemovesThem)
{
    // A reference to the template's own list, so the checks below see each box come and go without
    // asking for the band again.
    const auto& footer = report.tmpl().band(rk::BandKind::ReportFooter).boxes;
    const size_t before = footer.size();
    designer.scene()->setTool(rk::DesignScene::Tool::Field);
    rk::BandItem* band = nullptr;
    for (QGraphicsItem* item : designer.scene()->items())
        if (auto* b = dynamic_cast<rk::BandItem*>(item); b && b->kind() == rk::BandKind::ReportFooter)
            band = b;
    ASSERT_NE(band, nullptr);
    // The point is relative to the band. On the 60-twip grid x = 3000 is already a multiple, while
    // y = 100 is nearer to 120 than to 60.
    clickScene(band->mapToScene(QPointF(3000, 100)));
    ASSERT_EQ(footer.size(), before + 1);
    EXPECT_EQ(footer.back().kind, rk::BoxKind::Field);
    EXPECT_EQ(footer.back().source, QStringLiteral("fbillno"));
    EXPECT_EQ(footer.back().geom.topLeft(), QPoint(3000, 120)) << "snapped to the 60-twip grid";
    // A tool places one box and then gives way to selecting, so the next click does not add
    // another.
    EXPECT_EQ(designer.scene()->tool(), rk::DesignScene::Tool::Select);
    EXPECT_TRUE(designer.isModified());

    // The new box is still selected, so the keys act on it. From 3000 the step leads to 3020,
    // whose nearest grid line is 3000 again; with snapping off the same step stays at 3020.
    key(Qt::Key_Right);
    EXPECT_EQ(footer.back().geom.x(), 3000) << "a 20-twip step snaps back onto the grid";
    designer.scene()->setSnapping(false);
    key(Qt::Key_Right);
    EXPECT_EQ(footer.back().geom.x(), 3020);
    key(Qt::Key_Delete);
    EXPECT_EQ(footer.size(), before);
}

TEST_F(reportDesigner, BandsGridAndFieldsAreEditable)
{
    designer.scene()->select({Selection::Kind::Band, rk::BandKind::PageHeader, -1});
    editor<QDoubleSpinBox>(QStringLiteral("高度"))->setValue(10.0);
    EXPECT_EQ(report.tmpl().band(rk::BandKind::PageHeader).height, 567);

    designer.scene()->select({Selection::Kind::Grid, rk::BandKind::Detail, -1});
    auto* columns = designer.properties()->findChild<rk::ColumnsEditor*>();
    ASSERT_NE(columns, nullptr);
    // Each row of this table is a grid column and cell 0 holds its title. Setting the item's text
    // changes the template at once, with no separate commit.
    columns->table()->item(6, 0)->setText(QStringLiteral("实收数量"));
    EXPECT_EQ(report.tmpl().grid.columns[6].title, QStringLiteral("实收数量"));
    columns->addColumn();
    EXPECT_EQ(report.columnCount(), 10);

    rk::FieldsPanel* fields = designer.fields();
    // Renaming a field must also rename it in the boxes that show it, or they would point to a
    // field that no longer exists.
    fields->table()->item(0, 0)->setText(QStringLiteral("fbillnumber"));
    EXPECT_EQ(report.tmpl().band(rk::BandKind::ReportHeader).boxes[1].source, QStringLiteral("fbillnumber"));
    // Field names are compared without regard to case, so this clashes with the name just given to
    // the first field.
    fields->table()->item(1, 0)->setText(QStringLiteral("FBILLNUMBER"));
    EXPECT_EQ(report.tmpl().fields[1].name, QStringLiteral("fdate")) << "a clashing rename is refused";
    // insertField() works on the selected row, so the row is chosen first; the new box goes to the
    // end of the report header.
    fields->table()->selectRow(0);
    fields->insertField();
    EXPECT_EQ(report.tmpl().band(rk::BandKind::ReportHeader).boxes.back().source, QStringLiteral("fbillnumber"));
}

TEST_F(reportDesigner, SwitchingViewsChangesNothingButPageSetupDoes)
{
    // Comparing the JSON of the whole template catches a change anywhere in it, not just in the
    // properties a view switch might be expected to touch.
    const QByteArray before = rk::TemplateIo::toJson(report.tmpl());
    designer.setViewMode(rk::DesignerWidget::ViewMode::Page);
    EXPECT_EQ(designer.viewMode(), rk::DesignerWidget::ViewMode::Page);
    designer.setViewMode(rk::DesignerWidget::ViewMode::Normal);
    EXPECT_EQ(rk::TemplateIo::toJson(report.tmpl()), before);
    EXPECT_FALSE(designer.isModified());

    prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [](QDialog& d) {
        static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(report.pageSetup());
    EXPECT_TRUE(designer.isModified());
}

// A typed column width is capped as the template loader caps a width, whatever was typed, and
// text that is no number keeps the width; the cell then shows the width kept. The loader's cap
// is 200000 twips (3527.8 mm); 30 mm are 1700.79 twips.
TEST_F(reportDesigner, TypedColumnWidthsAreCappedAsLoadedOnesAre)
{
    designer.scene()->select({Selection::Kind::Grid, rk::BandKind::Detail, -1});
    auto* columns = designer.properties()->findChild<rk::ColumnsEditor*>();
    ASSERT_NE(columns, nullptr);
    QTableWidgetItem* cell = columns->table()->item(6, 3);
    ASSERT_NE(cell, nullptr);
    struct Case { const char* typed; int twips; const char* shown; };
    // The rows run in order on the same cell, so the ones that are no number keep the 30 mm set by
    // the first. 1e6 mm are about 5.7e7 twips, which an int can hold, but 1e8 and 1e10 mm are
    // beyond its range, so the cap has to apply before the conversion to int.
    const Case cases[] = {
        {"30", 1701, "30.0"},      {"nan", 1701, "30.0"},   {"宽", 1701, "30.0"},   {"", 1701, "30.0"},
        {"1e6", 200000, "3527.8"}, {"1e8", 200000, "3527.8"}, {"1e10", 200000, "3527.8"},
        {"inf", 200000, "3527.8"}, {"-inf", 0, "0.0"},        {"-5", 0, "0.0"},
        {"25.4", 1440, "25.4"},    {"0", 0, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        cell->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(report.tmpl().grid.columns[6].width, c.twips);
        EXPECT_EQ(cell->text(), QString::fromUtf8(c.shown));
    }
}

// Lengths set in the property sheet stop at the same cap.
TEST_F(reportDesigner, PropertyLengthsStopAtTheLoadersCap)
{
    designer.scene()->select({Selection::Kind::Box, rk::BandKind::ReportHeader, 1});
    editor<QDoubleSpinBox>(QStringLiteral("宽"))->setValue(1e10);
    EXPECT_EQ(report.tmpl().band(rk::BandKind::ReportHeader).boxes[1].geom.width(), rk::kMaxCoordinate);
    // Clearing the selection brings back the report's own settings, where the page margins are
    // edited.
    designer.scene()->select({});
    designer.scene()->clearSelection();
    editor<QDoubleSpinBox>(QStringLiteral("左边距"))->setValue(1e10);
    EXPECT_EQ(report.tmpl().page.margins.left(), rk::kMaxCoordinate);
}
