#include "billframe/editor/frmMainBill.h"
#include "billframe/editor/frmMainBill1.h"
#include "billframe/store/BillSaver.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/billframe/BillFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

// Layout rows of kind 7 replaced by rows made for the cases below.
class BillLayoutBuildingTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        db().execute(QStringLiteral("DELETE FROM tblBillInfo WHERE ftypeid = 7"));
        db().execute(QStringLiteral("DELETE FROM tblBillInfoEntry WHERE ftypeid = 7"));
        db().execute(QStringLiteral(
            "INSERT INTO tblBillInfo (ftypeid, findex, fcaption, ffieldname, fCanNull, fFieldType, fitemclassid, "
            "fleft, ftop, fwidth, ftabindex, fisvisible) VALUES "
            "(7, 1, '供应商：', 'fsupplyid', 0, 1, 2, 200, 1260, 2400, 0, 1),"
            "(7, 2, '说明：', 'fnote', 1, 1, NULL, 200, 1620, 2400, 1, NULL),"
            "(7, 3, '仓库：', 'FSTOCKID1', 1, 1, 4, 7600, 1260, 2400, 2, 1),"
            "(7, 4, '备注：', '', NULL, 0, 0, 4200, 1620, 4200, 3, 1)"));
        struct Col {
            int col;
            const char* caption;
            const char* field;
            int type;
            QVariant role, visible, isSum, colId;
            const char* formula;
        };
        const Col cols[] = {
            {1, "代码", "fitemid", 3, 1, 1, 0, 3, ""},
            {2, "名称", "fItemIdName", 3, 2, QVariant(), 0, 0, ""},
            {2, "名称2", "fModel", 3, 5, 1, 0, 0, ""},
            {3, "单价", "fPrice", 2, 6, 1, 0, 0, ""},
            {4, "数量", "fQty", 2, 5, 1, 1, 0, ""},
            {5, "金额", "fAmount", 2, 9, 1, 1, 0, "A#+B#"},
            {6, "隐藏", "fMemory", 3, QVariant(), 0, 0, 0, ""},
            {9, "越界", "fbatchno", 3, 0, 1, 0, 0, ""},
        };
        for (const Col& c : cols)
            db().execute(QStringLiteral("INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, "
                                        "fSystemTypeId, fIsVisible, fIsSum, fColId, fFormula, fWidth, fNumberDec, fIsInsert) "
                                        "VALUES (7, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1200, 2, 1)"),
                         {c.col, QString::fromUtf8(c.caption), QLatin1String(c.field), c.type, c.role, c.visible,
                          c.isSum, c.colId, QLatin1String(c.formula)});
    }

    static constexpr int ModelColumn = 3;
    static constexpr int CellMargins = 6;   // the text's margins on both sides of a cell
    const QString model = QStringLiteral("STC89C52 DIP-40 单片机");

    // An inbound bill of 单片机, whose model is longer than the layout's column shows.
    qint64 savedBillWithLongModel()
    {
        db().execute(QStringLiteral("UPDATE icitem SET fmodel = ? WHERE fitemid = 17"), {model});
        const SaveResult r = BillSaver(db(), layout()).insertBill(bill({{17, 10, 4.5}}), context());
        EXPECT_TRUE(r.saved());
        return r.billId;
    }
    // The editor opens maximized; the offscreen screen is narrower than an operator's.
    static void showWide(frmMainBill& editor)
    {
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        editor.setWindowState(Qt::WindowNoState);
        editor.resize(1900, 900);
        QCoreApplication::processEvents();
    }
    static EditorOpening opening(qint64 billId) { return EditorOpening{.mode = EditorOpening::Modify, .billId = billId}; }
};

TEST_F(BillLayoutBuildingTest, LayoutRowsGiveFieldsColumnsAndRoles)
{
    const BillLayout l = BillLayout::read(db(), 7);
    ASSERT_EQ(l.lookupFields.size(), 2);
    ASSERT_EQ(l.textFields.size(), 2);   // class NULL is a text field whatever its link kind
    EXPECT_EQ(l.textFields[0].fieldName, QStringLiteral("fnote"));
    EXPECT_FALSE(l.textFields[0].visible);   // fisvisible NULL hides a head field
    EXPECT_EQ(l.warehouseField, 2);
    EXPECT_EQ(l.lookupFields[0].descriptor(), QStringLiteral("fsupplyid&*&2&*&1&*&0"));
    EXPECT_EQ(l.textFields[1].descriptor(), QStringLiteral("&*&0&*&0&*&"));

    EXPECT_EQ(l.layoutColumns, 8);
    EXPECT_EQ(l.gridColumnCount(), 13);
    EXPECT_EQ(l.columns.value(2).fieldName, QStringLiteral("fItemIdName,fModel"));
    EXPECT_EQ(l.columns.value(2).caption, QStringLiteral("名称2"));
    EXPECT_FALSE(l.columns.value(2).hidden);   // fisvisible NULL shows a column
    EXPECT_TRUE(l.columns.value(6).hidden);
    EXPECT_EQ(l.roles.qty, 4);                 // the last column with a role wins
    EXPECT_EQ(l.roles.price, 3);
    EXPECT_EQ(l.roles.itemName, 2);
    EXPECT_EQ(l.columns.value(5).formula, QStringLiteral("D#*C#"));
    EXPECT_EQ(l.sumColumns, QStringLiteral(",4,5,"));
    EXPECT_EQ(l.columns.value(1).lookupClass, 3);
    EXPECT_TRUE(l.columns.value(4).nonNegative);
    EXPECT_TRUE(l.columns.contains(9));        // above the row count: one of the hidden columns
    QStringList stored;
    for (const BillColumn& c : l.storedColumns())
        stored << QString::number(c.col);
    EXPECT_EQ(stored.join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,9"));
}

TEST_F(BillLayoutBuildingTest, EditorIsBuiltFromTheLayout)
{
    BillProfile profile = inboundProfile();
    profile.kind = 7;
    BillModuleState other(profile);
    other.start();
    frmMainBill editor(other, EditorOpening{.mode = EditorOpening::View});
    EXPECT_EQ(editor.lookupFieldCount(), 2);
    EXPECT_EQ(editor.textFieldCount(), 2);
    EXPECT_EQ(editor.td.size(), 3);
    EXPECT_FALSE(editor.td[0]->isVisibleTo(&editor));        // the template
    EXPECT_TRUE(editor.td[1]->isVisibleTo(&editor));
    EXPECT_FALSE(editor.teB[1]->isVisibleTo(&editor));
    EXPECT_EQ(editor.lblA[1]->property("descriptor").toString(), QStringLiteral("fsupplyid&*&2&*&1&*&0"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("查看其它入库单"));

    ui::SpreadGrid* grid = editor.fps1;
    EXPECT_EQ(grid->columnCount(), 14);
    EXPECT_EQ(grid->rowCount(), 31);
    EXPECT_EQ(grid->text(0, 2), QStringLiteral("名称2"));
    for (int c : {6, 10, 13})
        EXPECT_TRUE(grid->isColumnHidden(c)) << c;
    EXPECT_FALSE(grid->isColumnHidden(2));
    EXPECT_TRUE(editor.fps2->isColumnHidden(6));

    grid->setText(1, 4, QStringLiteral("3"));
    grid->setText(1, 3, QStringLiteral("2.5"));
    EXPECT_EQ(grid->number(1, 5), 7.5);    // quantity times price, not the layout's formula
    EXPECT_EQ(grid->cellFormat(1, 4).lowerBound(), std::optional<double>(0.0));
}

// 供应商 and 仓库 share a column of the inbound head: their boxes start and end alike, after
// the longer label, in the editor and in the shared viewer, however wide the window.
TEST_F(BillLayoutBuildingTest, HeadBoxesOfOneColumnLineUp)
{
    const auto expectLinedUp = [](const QList<QWidget*>& boxes, const QList<QWidget*>& labels) {
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0]->x(), boxes[1]->x());
        EXPECT_EQ(boxes[0]->geometry().right(), boxes[1]->geometry().right());
        for (int i = 0; i < 2; ++i)
            EXPECT_LT(labels[i]->geometry().right(), boxes[i]->x()) << i;
    };
    frmMainBill editor(state);
    showEditor(editor);
    ASSERT_EQ(editor.lblA[1]->text(), QStringLiteral("供应商："));
    ASSERT_EQ(editor.lblA[2]->text(), QStringLiteral("仓库："));
    expectLinedUp({editor.td[1], editor.td[2]}, {editor.lblA[1], editor.lblA[2]});

    const qint64 inbound = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = 1")).toLongLong();
    frmMainBill1 viewer(db(), inbound);
    ASSERT_TRUE(viewer.isLoaded());
    const QList<QWidget*> labels{viewer.findChild<QLabel*>(QStringLiteral("lblA1")), viewer.findChild<QLabel*>(QStringLiteral("lblA2"))};
    viewer.show();
    for (const int width : {1000, 1237}) {
        viewer.resize(width, 640);
        QCoreApplication::processEvents();
        expectLinedUp({viewer.td[0], viewer.td[1]}, labels);
    }
}

// Widths count as set in the designer once its first save has kept the starting ones: a width
// unlike its column's starting width or, for a column added since, unlike an added column's.
TEST_F(BillLayoutBuildingTest, WidthsSetInTheDesignerAreToldFromTheLayoutsOwn)
{
    const auto setWidth = [&](const QString& where, const QVariant& twips) {
        db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fWidth = ? WHERE ftypeid = 7 AND ") + where, {twips});
    };
    setWidth(QStringLiteral("fCol = 3"), 2000);
    setWidth(QStringLiteral("fFieldName = 'fModel'"), 1700);   // the later of column 2's rows
    EXPECT_EQ(widthsChosen(7), QList<int>{}) << "never saved in the designer: every width is the layout's own";

    BillLayout::keepStartingWidths(db(), 7);
    setWidth(QStringLiteral("fCol = 1"), 1500);
    setWidth(QStringLiteral("fCol = 4"), QVariant());
    db().execute(QStringLiteral("INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fWidth) VALUES"
                                " (7, 7, '新列', 'fEntrySelfBA7', 3, 1200), (7, 8, '宽列', 'fEntrySelfBA8', 3, 1800)"));
    EXPECT_EQ(widthsChosen(7), (QList<int>{1, 8}));

    BillLayout::keepStartingWidths(db(), 7);   // a later save keeps the first starting widths
    setWidth(QStringLiteral("fCol = 3"), 1200);
    EXPECT_EQ(widthsChosen(7), (QList<int>{1, 3, 8}));
}

// A saved bill shows its longest texts whole and a new bill its headings, the window having
// the room; the totals row keeps to the lines' widths.
TEST_F(BillLayoutBuildingTest, LinesShowTheirTextsAndHeadingsWhole)
{
    const QString caption = QStringLiteral("批次号（供应商标注）");
    db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fcaption = ? WHERE ftypeid = 1 AND fCol = 5"), {caption});
    const qint64 billId = savedBillWithLongModel();
    for (const qint64 id : {billId, qint64(0)}) {
        SCOPED_TRACE(id);
        frmMainBill editor(state, id ? opening(id) : EditorOpening{});
        showWide(editor);
        const ui::SpreadView& view = *editor.fps1->view();
        const QFontMetrics cells(view.font());
        const QFontMetrics headings(view.horizontalHeader()->font());
        EXPECT_GE(view.columnWidth(4), headings.horizontalAdvance(caption) + CellMargins);
        if (id) {
            ASSERT_EQ(editor.fps1->text(1, ModelColumn), model);
            EXPECT_GE(view.columnWidth(ModelColumn - 1), cells.horizontalAdvance(model) + CellMargins);
        }
        for (int col = 1; col < editor.fps1->columnCount(); ++col)
            EXPECT_DOUBLE_EQ(editor.fps2->columnWidth(col), editor.fps1->columnWidth(col)) << col;
    }
}

// A width the administrator set in the layout designer stays as set, though the model is cut:
// as wide as 计量单位, whose texts fit the same width the layout came with.
TEST_F(BillLayoutBuildingTest, AWidthSetInTheDesignerStaysAsSet)
{
    constexpr int UnitColumn = 4;
    const qint64 billId = savedBillWithLongModel();
    const auto setWidth = [&](int col) {
        db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fWidth = 1300 WHERE ftypeid = 1 AND fCol = ?"), {col});
    };
    setWidth(UnitColumn);
    BillLayout::keepStartingWidths(db(), 1);
    setWidth(ModelColumn);
    frmMainBill editor(state, opening(billId));
    showWide(editor);
    const ui::SpreadView& view = *editor.fps1->view();
    ASSERT_EQ(editor.fps1->text(1, ModelColumn), model);
    EXPECT_EQ(view.columnWidth(ModelColumn - 1), view.columnWidth(UnitColumn - 1));
    EXPECT_LT(view.columnWidth(ModelColumn - 1), QFontMetrics(view.font()).horizontalAdvance(model));
}

} // namespace
