/*
 * Drives the bill designer window and its two property sheets as an administrator would, through
 * their menu and toolbar handlers, and checks the layout held in memory, the widgets that show it
 * and the rows saved. Changes gather in the window's layout and reach the tables with
 * MenuSave_Click. The sheets run as dialogs, so each test registers a handler with the prompts
 * object before opening one, and the checks inside the handler run while the sheet is open.
 * Positions are stored in twips and shown in pixels.
 */
#include "modules/setup/DesignerCanvas.h"
#include "modules/setup/FieldBox.h"
#include "modules/setup/PropertySheet.h"
#include "modules/setup/clsTAVOSetup.h"
#include "modules/setup/frmMainBillSelf.h"
#include "modules/setup/frmMainBillSelfA.h"
#include "modules/setup/frmMainBillSelfB.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/modules/setup/SetupFixture.h"

#include <QApplication>
#include <QLabel>

namespace {

class DesignerWindowTest : public SetupFixture {
protected:
    // A bill's layout is designed by the set's owner.
    bool ownersWork() const override { return true; }
    static DesignerRequest kind1() { return {1, QStringLiteral("采购入库单"), QStringLiteral("vGIn"), QStringLiteral("A")}; }
    // Uses the same conversion and screen resolution as the window, so expected places hold on a
    // display of any density.
    static int px(int twips) { return ui::GridUnits::twipsToPixels(twips, ui::GridUnits::screenDpi()); }

    // Moving columns acts on the active grid only, so the window must really be active and the
    // grid focused before a cell is chosen. Row 1 is the first row below the captions in row 0.
    static void showAndFocusGrid(frmMainBillSelf& w, int col)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.fps1->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w.fps1->setActiveCell(1, col));
    }
};

TEST_F(DesignerWindowTest, ShowsTheKindsFieldsAtTheirPlacesAndItsColumnsWithLetters)
{
    // A second opening must find the same layout and counters as the first: opening a window may
    // not use up numbers or alter what is stored.
    for (int opening = 0; opening < 2; ++opening) {
        frmMainBillSelf w(kind1());
        EXPECT_EQ(w.lblTitle->text(), QStringLiteral("采购入库单单据自定义"));
        ASSERT_EQ(w.txt.size(), 3);
        EXPECT_EQ(w.txt.at(0)->text(), QStringLiteral("供应商："));
        EXPECT_EQ(w.txt.at(2)->geometry().topLeft(), QPoint(px(4200), px(1680)));
        EXPECT_EQ(w.txt.at(2)->width(), px(4200));
        ASSERT_EQ(w.fps1->columnCount(), 10);
        EXPECT_EQ(w.fps1->text(0, 6), QStringLiteral("数量"));
        EXPECT_EQ(w.fps1->text(10, 1), QStringLiteral("A"));
        EXPECT_EQ(w.fps1->text(10, 9), QStringLiteral("I"));
        // Three fields and nine columns are stored, so the next ones to be added are numbered 4
        // and 10.
        EXPECT_EQ(w.layout().nextHeaderNumber, 4);
        EXPECT_EQ(w.layout().nextColumnNumber, 10);
        EXPECT_TRUE(w.saveOffered());
    }
}

// The head frame is the head the editors show: every box of every kind's layout lies inside it,
// also one dragged below the frame's first bottom edge.
TEST_F(DesignerWindowTest, EveryBoxOfEveryKindSitsInsideTheHeadFrame)
{
    // The kinds are read from the set itself, so a kind added to the template is covered too; the
    // minimum of nine keeps the loop from passing on an almost empty table.
    const db::Recordset kinds = db().query(QStringLiteral("SELECT DISTINCT ftypeid FROM tblBillInfo ORDER BY ftypeid"));
    ASSERT_GE(kinds.recordCount(), 9);
    for (const QVariantList& row : kinds.rows()) {
        const int kind = row.at(0).toInt();
        frmMainBillSelf w({kind, QStringLiteral("单据"), QString(), QStringLiteral("A")});
        ASSERT_FALSE(w.txt.isEmpty()) << kind;
        for (const FieldBox* box : std::as_const(w.txt))
            EXPECT_TRUE(w.canvas->headArea().contains(box->geometry()))
                << "kind " << kind << " " << box->text().toStdString() << " at " << box->geometry().bottom()
                << " below the frame's " << w.canvas->headArea().bottom();
        FieldBox* last = w.txt.last();
        // Its top edge is put on the frame's bottom edge, so the box hangs out below. A move made
        // in code is announced by hand through geometryEdited, and the frame has to grow until it
        // holds the box again.
        last->move(last->x(), w.canvas->headArea().bottom());
        Q_EMIT last->geometryEdited(last->field());
        EXPECT_TRUE(w.canvas->headArea().contains(last->geometry())) << kind;
    }
}

TEST_F(DesignerWindowTest, AddingAsksFirstAndMovingKeepsWidthsWithPositions)
{
    frmMainBillSelf w(kind1());
    // Answers are queued and used up in the order of the questions: one for the field, one for the
    // column. A No must leave both lists at their sizes.
    prompts.answer(ui::Answer::No);
    prompts.answer(ui::Answer::No);
    w.MenuAddMainInfo_Click();
    w.MenuInsertBillEntry_Click();
    EXPECT_EQ(w.txt.size(), 3);
    EXPECT_EQ(w.layout().columns.size(), 9);

    prompts.answer(ui::Answer::Yes);
    prompts.answer(ui::Answer::Yes);
    w.MenuAddMainInfo_Click();
    w.MenuInsertBillEntry_Click();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要新增主表信息吗?"), QStringLiteral("确定要新增分录信息吗?"),
                                              QStringLiteral("确定要新增主表信息吗?"), QStringLiteral("确定要新增分录信息吗?")}));
    ASSERT_EQ(w.txt.size(), 4);
    EXPECT_EQ(w.txt.last()->text(), QStringLiteral("自定义项目:"));
    EXPECT_EQ(w.txt.last()->pos(), QPoint(px(200), px(800)));
    EXPECT_EQ(w.fps1->text(0, 10), QStringLiteral("自定义分录"));
    // The generated name ends in the column's number, 10 here, which the opening test found as the
    // next one free.
    EXPECT_EQ(w.layout().columns.last().fieldName, QStringLiteral("fEntrySelfBA10"));
    // Showing the grid again keeps stored widths exact; a width the administrator sets is taken.
    EXPECT_EQ(w.layout().widths.at(8), 2000);
    // Grid column 2 is layout index 1, whose width in twips has to follow the 30 set here.
    w.fps1->setColumnWidth(2, 30);
    EXPECT_GT(w.layout().widths.at(1), 2200);

    // Moving needs the grid active; the first column does not move left.
    w.MenuColBack_Click();
    EXPECT_EQ(w.fps1->text(0, 1), QStringLiteral("货品代码"));
    showAndFocusGrid(w, 6);
    // Column 6 goes to 5, then 4, then back to 5. The active cell travels with it, otherwise the
    // second click would move a different column. 批次, which stood in column 5, ends in column 6.
    w.MenuColBack_Click();
    w.MenuColBack_Click();
    w.MenuColNext_Click();
    EXPECT_EQ(w.fps1->activeCol(), 5);
    EXPECT_EQ(w.fps1->text(0, 5), QStringLiteral("数量"));
    EXPECT_EQ(w.fps1->text(0, 6), QStringLiteral("批次"));
    // Index 4 is grid column 5: the width of 1200 and the field name have moved together with the
    // caption.
    EXPECT_EQ(w.layout().widths.at(4), 1200);
    EXPECT_EQ(w.layout().columns.at(4).fieldName, QStringLiteral("fQty"));
    ASSERT_TRUE(w.fps1->setActiveCell(1, 1));
    w.MenuColBack_Click();
    EXPECT_EQ(w.fps1->text(0, 1), QStringLiteral("货品代码"));

    // Typing in a box is the caption; a dragged box keeps its new place.
    w.txt.at(2)->setText(QString());
    Q_EMIT w.txt.at(2)->textEdited(QString());
    w.txt.at(1)->move(px(3000), px(2000));
    Q_EMIT w.txt.at(1)->geometryEdited(1);
    // An empty caption stops the save, and the window keeps offering it, so nothing typed so far
    // is lost.
    w.MenuSave_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("项目名称不能为空!"));
    EXPECT_TRUE(w.saveOffered());
    // Only the signal is sent this time, so the caption found in the table below comes from its
    // argument.
    Q_EMIT w.txt.at(2)->textEdited(QStringLiteral("说明："));
    w.MenuSave_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据保存成功!"));
    EXPECT_FALSE(w.saveOffered());
    EXPECT_EQ(rows(QStringLiteral("SELECT fFieldName FROM tblBillInfoEntry WHERE ftypeid = 1 AND fCol = 5")),
              QStringList{QStringLiteral("fQty")});
    // Twips become whole pixels and are turned back on saving; at 96 dpi a pixel is 15 twips,
    // hence the tolerance of 20. Index 2 was dragged to 3000, 2000 and gives 1 and 1; index 3
    // still lies at 4200, 1680 and gives 0 and 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT fcaption, abs(fleft - 3000) < 20, abs(ftop - 2000) < 20 FROM tblBillInfo"
                                  " WHERE ftypeid = 1 AND findex IN (2, 3) ORDER BY findex")),
              (QStringList{QStringLiteral("仓库：|1|1"), QStringLiteral("说明：|0|0")}));
}

TEST_F(DesignerWindowTest, ColumnSheetShowsRowsByTypeAndLinkAndWritesBack)
{
    frmMainBillSelf w(kind1());
    // Without this flag the test would pass unnoticed if the sheet never opened, as the checks in
    // the handler would simply not run.
    bool opened = false;
    prompts.onDialog(QStringLiteral("frmMainBillSelfB"), [&](QDialog& d) {
        opened = true;
        auto& sheet = static_cast<frmMainBillSelfB&>(d);
        PropertySheet& s = sheet.sheet();
        using R = frmMainBillSelfB;
        // fQty: a float column with role 5.
        EXPECT_EQ(s.value(R::FieldName), QStringLiteral("fQty"));
        EXPECT_EQ(s.value(R::DataType), QStringLiteral("浮点数"));
        EXPECT_TRUE(s.isShown(R::Decimals));
        EXPECT_FALSE(s.isShown(R::MultiLine));
        EXPECT_FALSE(s.isShown(R::AccountingClass));
        EXPECT_TRUE(s.isLocked(R::Role));
        EXPECT_TRUE(s.isLocked(R::FieldName));

        // Choosing a code in the test does not close a combo box, so the close-up handler is
        // called with the row and the list position. Data type 6 swaps the decimals row for the
        // formula row and sets the decimals back to 0.
        s.chooseCode(R::DataType, QStringLiteral("6"));
        sheet.fps1_ComboCloseUp(R::DataType, 3);
        EXPECT_FALSE(s.isShown(R::Decimals));
        EXPECT_TRUE(s.isShown(R::Formula));
        EXPECT_EQ(s.value(R::Decimals), QStringLiteral("0"));

        // Link kind 2 settles the data type: it becomes 3 and its row is hidden, while the basic
        // class appears with 100 chosen.
        s.chooseCode(R::LinkKind, QStringLiteral("2"));
        sheet.fps1_ComboCloseUp(R::LinkKind, 2);
        EXPECT_EQ(s.code(R::DataType), QStringLiteral("3"));
        EXPECT_FALSE(s.isShown(R::DataType));
        EXPECT_TRUE(s.isShown(R::BasicClass));
        EXPECT_EQ(s.code(R::BasicClass), QStringLiteral("100"));

        // Stepping on without 保存 drops the change; role 0 unlocks the system rows.
        sheet.MenuLast_Click();
        EXPECT_EQ(s.value(R::FieldName), QStringLiteral("fMemory"));
        EXPECT_FALSE(s.isLocked(R::Role));
        EXPECT_FALSE(s.isShown(R::Decimals));
        EXPECT_TRUE(s.isShown(R::MultiLine));
        s.setValue(R::Caption, QStringLiteral("附注"));
        s.setValue(R::SystemType, QString());
        sheet.Toolbar1_ButtonClick(QStringLiteral("Save"));
        // The sheet already stands on the last column, index 8, so stepping on stays there.
        sheet.MenuEditNext_Click();
        EXPECT_EQ(sheet.currentItem(), 8);
        sheet.MenuFirst_Click();
        EXPECT_EQ(s.value(R::FieldName), QStringLiteral("fitemid"));
        EXPECT_EQ(s.code(R::AccountingClass), QStringLiteral("3"));
        // Rejecting the dialog does not undo what Save has written to the layout before.
        return int(QDialog::Rejected);
    });
    w.openColumnSheet(5);
    EXPECT_TRUE(opened);
    // The link chosen for fQty was dropped when the sheet stepped on without saving, so it still
    // reads 0; the emptied system type of column 8 was saved as 0.
    EXPECT_EQ(w.layout().columns.at(5).linkKind, QStringLiteral("0"));
    EXPECT_EQ(w.layout().columns.at(8).caption, QStringLiteral("附注"));
    EXPECT_EQ(w.layout().columns.at(8).systemType, QStringLiteral("0"));
    EXPECT_EQ(w.fps1->text(0, 9), QStringLiteral("附注"));
}

TEST_F(DesignerWindowTest, FieldSheetSwitchesClassRowsAndWritesBackOnSave)
{
    frmMainBillSelf w(kind1());
    prompts.onDialog(QStringLiteral("frmMainBillSelfA"), [&](QDialog& d) {
        auto& sheet = static_cast<frmMainBillSelfA&>(d);
        PropertySheet& s = sheet.sheet();
        using R = frmMainBillSelfA;
        EXPECT_EQ(s.value(R::FieldName), QStringLiteral("fnote"));
        EXPECT_FALSE(s.isShown(R::AccountingClass));
        EXPECT_FALSE(s.isShown(R::BasicClass));
        EXPECT_FALSE(s.isShown(R::SystemType));
        // Linking shows the class row with class 1 chosen, unlinking hides it again. The class
        // must not stay behind in the saved field, which the last check of the test looks at.
        s.chooseCode(R::LinkKind, QStringLiteral("1"));
        sheet.fps1_ComboCloseUp(R::LinkKind, 1);
        EXPECT_TRUE(s.isShown(R::AccountingClass));
        EXPECT_EQ(s.code(R::AccountingClass), QStringLiteral("1"));
        s.chooseCode(R::LinkKind, QStringLiteral("0"));
        sheet.fps1_ComboCloseUp(R::LinkKind, 0);
        EXPECT_FALSE(s.isShown(R::AccountingClass));
        s.setValue(R::Caption, QStringLiteral("附言："));
        s.setValue(R::Visible, QStringLiteral("0"));
        sheet.Toolbar1_ButtonClick(QStringLiteral("Save"));
        // Hands back the result the sheet set itself while saving, so the window sees the same
        // outcome as from a real run.
        return d.result();
    });
    w.openFieldSheet(2);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("保存成功!"));
    EXPECT_EQ(w.txt.at(2)->text(), QStringLiteral("附言："));
    EXPECT_EQ(w.layout().fields.at(2).isVisible, QStringLiteral("0"));
    EXPECT_EQ(w.layout().fields.at(2).classId, QStringLiteral("0"));
}

TEST_F(DesignerWindowTest, AFailedLoadOffersNoSave)
{
    // With the table renamed the constructor cannot read the layout. It reports that once and the
    // window stays open, but empty.
    db().executeScript(QStringLiteral("ALTER TABLE tblBillInfo RENAME TO tblBillInfoGone"));
    frmMainBillSelf w(kind1());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("读取单据格式失败")));
    EXPECT_FALSE(w.saveOffered());
    w.MenuSave_Click();
    w.MenuAddMainInfo_Click();
    // Still the one message of the failed load: saving and adding return without even asking, so
    // an empty layout cannot overwrite the stored one.
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(DesignerWindowTest, TheClassOpensTheDesignerForAdministratorsWithItsCodeOnly)
{
    clsTAVOSetup setup;
    int shown = 0;
    // Counts openings and closes the window at once; a refused call leaves the count as it was.
    auto designer = [&](QDialog&) { ++shown; return int(QDialog::Rejected); };
    prompts.onDialog(QStringLiteral("frmMainBillSelf"), designer);
    const QString code = QString::fromLatin1(IclsTAVOSetup::SelfBillCode);
    // The code is compared with regard to case, so its lower-case form opens nothing.
    setup.selfBill(1, QStringLiteral("采购入库单"), QStringLiteral("vGIn"), QStringLiteral("A"), code.toLower());
    EXPECT_EQ(shown, 0);
    setup.selfBill(1, QStringLiteral("采购入库单"), QStringLiteral("vGIn"), QStringLiteral("A"), code);
    EXPECT_EQ(shown, 1);
    // User type 0 is no administrator: even the right code now gives a message in place of the
    // window.
    setSession([](Session& s) { s.gUserType = 0; });
    setup.selfBill(1, QStringLiteral("采购入库单"), QStringLiteral("vGIn"), QStringLiteral("A"), code);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("您无此权限！请与系统管理员联系"));
}

} // namespace
