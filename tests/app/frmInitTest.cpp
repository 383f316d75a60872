/*
 * Tests the window for the items' initial stock, from a cell edited in its grid through
 * saveInitData() to the tables. The initial rows are those of tblStockBal without a year; saving
 * them also moves the current quantities in tblTimeStock and, where stock is kept per warehouse,
 * the warehouse quantities. Most edits are made with real key presses, so the window has to be
 * shown before they are sent. A test that needs warehouses sets them up before it builds the
 * window that is to offer them.
 */
#include "app/stockbooks/frmInit.h"
#include "basedata/frmItemList.h"
#include "common/Session.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/LoggedInFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

class frmInitTest : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        // The base class comes first, because the session and the database used below are its own.
        LoggedInFixture::SetUp();
        Session s = session();
        s.intZeroNumber = 2;
        s.intPriceNumber = 2;
        publish(s);
        // The amount is 100 although 3 x 33.33 is 99.99, so a window that worked it out again on
        // loading or saving would be noticed.
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory) VALUES (24, 3, 33.33, 100, '')"));
        // A row of the same item for a period. It is not initial stock, and a save has to leave it
        // in place.
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) VALUES (24, 9, 90, 1, 2024, 6)"));
    }
    QList<QVariantList> tables()
    {
        // The rowid is read too, so a row deleted and written again under another rowid counts as
        // a change even with equal values.
        QList<QVariantList> all = db().query(QStringLiteral("SELECT rowid, * FROM tblStockBal ORDER BY rowid")).rows();
        // One row per item.
        all += db().query(QStringLiteral("SELECT * FROM tblTimeStock ORDER BY fitemid")).rows();
        return all;
    }
    static int rowOf(frmInit& w, const QString& code)
    {
        for (int row = 1; row < w.fps1->rowCount(); ++row)
            if (w.fps1->text(row, 1) == code)
                return row;
        return -1;
    }
    static constexpr qint64 A = 4001, B = 4002;
    // Warehouses A 甲仓, the default, and B 乙仓, and the stock kept in each.
    void keepTwoWarehouses()
    {
        db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (?, 'A', '甲仓'), (?, 'B', '乙仓')"), {A, B});
        Session s = session();
        s.gDefaultStockId = A;
        publish(s);
        storeDefaultWarehouse();
        // Comes after the warehouses and the default are in place: stock that names no warehouse
        // is counted in A, and the tests measure their changes from these quantities.
        StockRebuild::rebuild(db(), {}, A);
    }
    // Picks `name` in the row's 仓库 list with F4, the arrows and Enter; the list starts with none.
    static void chooseWarehouse(frmInit& w, int row, const QString& name)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so callers check the
        // cell's text afterwards.
        ASSERT_TRUE(w.fps1->setActiveCell(row, 9));
        QTest::keyClick(w.fps1->view(), Qt::Key_F4);
        auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->item(0)->text(), QString());   // none: the default warehouse
        // The count bounds the search, so a name that is not in the list ends the loop instead of
        // pressing Down forever.
        for (int i = 0; i < list->count() && list->currentItem()->text() != name; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // Shortcuts and focusWidget() depend on the window being active, for which being visible is
    // not enough.
    static void showActive(frmInit& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Typing opens the cell's editor and Return closes it, which is when the row is worked out
    // again. Column 5 is the quantity, 6 the price, 7 the amount and 9 the warehouse.
    static void type(frmInit& w, int row, int col, const QString& text)
    {
        ASSERT_TRUE(w.fps1->setActiveCell(row, col));
        QTest::keyClicks(w.fps1->view(), text);
        QTest::keyClick(w.fps1->view(), Qt::Key_Return);
    }
};

TEST_F(frmInitTest, SavingAnUnchangedListWritesNothing)
{
    const QList<QVariantList> before = tables();
    frmInit w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货品初始数据"));
    const int row = rowOf(w, QStringLiteral("0204"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.fps1->number(row, 7), 100) << "the amount as stored, not 3 x 33.33";
    // The result is -1 here, with nothing to write, and also after a real save further down, so
    // the tables have to be compared as well.
    EXPECT_EQ(w.saveInitData(), -1);
    EXPECT_EQ(tables(), before);
}

TEST_F(frmInitTest, EditsRecomputeOnlyTheirOwnRowAndSaveIt)
{
    frmInit w;
    w.resize(1000, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int row = rowOf(w, QStringLiteral("0204"));
    type(w, row, 5, QStringLiteral("4"));
    // A new quantity keeps the price and changes the amount: 4 x 33.33 = 133.32.
    EXPECT_DOUBLE_EQ(w.fps1->number(row, 7), 133.32);
    // A typed amount keeps the quantity and changes the price: 100 / 4 = 25.00.
    type(w, row, 7, QStringLiteral("100"));
    EXPECT_EQ(w.fps1->text(row, 6), QStringLiteral("25.00"));
    // Read before the save. The initial quantity goes from 3 to 4, so the save may add 1 to the
    // stock, not 4.
    const double stockBefore = db().scalar(QStringLiteral("SELECT coalesce(sum(fqty), 0) FROM tblTimeStock WHERE fitemid = 24")).toDouble();
    EXPECT_EQ(w.saveInitData(), -1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM tblStockBal WHERE fitemid = 24 AND fyear IS NULL")).toDouble(), 100);
    // Still the initial row and the period's row: the save neither added a second initial row nor
    // removed the other.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fitemid = 24")).toInt(), 2);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = 24")).toDouble(), stockBefore + 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fitemid <> 24")).toInt(), 0)
        << "rows the operator did not touch get no initial row";
}

TEST_F(frmInitTest, TheFindButtonNarrowsTheList)
{
    frmInit w;
    w.txt0->setText(QStringLiteral("0204"));
    w.cmdXPOK_Click();
    // The heading row and the one item found.
    EXPECT_EQ(w.fps1->rowCount(), 2);
    EXPECT_EQ(w.fps1->text(1, 1), QStringLiteral("0204"));
}

// The columns show every text whole, headings included, once the window has the room: here the
// window manager maximises it only after it first showed.
TEST_F(frmInitTest, ColumnsShowTheirTextsWholeWhenTheWindowHasRoom)
{
    db().execute(QStringLiteral("UPDATE icitem SET fmodel = 'STC89C52 DIP-40 单片机（带座）' WHERE fitemid = 24"));
    frmInit w;
    // Clears the window state so that the window really starts out at the small size; the later
    // resize then plays the part of the window manager.
    w.setWindowState(Qt::WindowNoState);
    w.resize(700, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(1800, 800);
    QApplication::processEvents();
    const ui::SpreadView& view = *w.fps1->view();
    const QFontMetrics cells(view.font());
    const QFontMetrics headings(view.horizontalHeader()->fontMetrics());
    int total = 0;
    // The view has no column for the grid's column 0, so grid column n is view column n - 1.
    // Headings are measured in the header's own font, which may differ from that of the cells.
    for (int col = 1; col < w.fps1->columnCount(); ++col) {
        if (w.fps1->isColumnHidden(col))
            continue;
        int needed = headings.horizontalAdvance(w.fps1->text(0, col));
        for (int row = 0; row < view.model()->rowCount(); ++row)
            needed = std::max(needed, cells.horizontalAdvance(view.model()->index(row, col - 1).data().toString()));
        EXPECT_GE(view.columnWidth(col - 1), needed) << "column " << col;
        total += view.columnWidth(col - 1);
    }
    // Wide enough is not all: together the visible columns must fit without scrolling sideways.
    EXPECT_LE(total, view.viewport()->width());
}

// Where the set keeps stock per warehouse, each item's initial stock is placed in a warehouse
// chosen in its row; none is the default warehouse. Otherwise the column is not there.
TEST_F(frmInitTest, AnItemsInitialStockGoesInTheWarehouseChosenInItsRow)
{
    {
        // This window is gone before the warehouses are set up, so it shows the set as it is
        // without them.
        frmInit off;
        EXPECT_TRUE(off.fps1->isColumnHidden(9));
    }
    keepTwoWarehouses();
    // Quantities are kept by item and warehouse. The 3 units that named no warehouse are to arrive
    // in B on top of what is there.
    const double inB = WarehouseStock::current(db()).value({24, B});
    frmInit w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.fps1->isColumnHidden(9));
    EXPECT_EQ(w.fps1->text(0, 9), QStringLiteral("仓库"));
    const int row = rowOf(w, QStringLiteral("0204"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.fps1->text(row, 9), QString());
    chooseWarehouse(w, row, QStringLiteral("乙仓"));
    EXPECT_EQ(w.fps1->text(row, 9), QStringLiteral("乙仓"));
    EXPECT_EQ(w.saveInitData(), -1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fstockid FROM tblStockBal WHERE fitemid = 24 AND fyear IS NULL")).toLongLong(), B);
    EXPECT_DOUBLE_EQ(WarehouseStock::current(db()).value({24, B}), inB + 3);
    // The quantities the save left must equal those worked out afresh from the books, or the two
    // would drift apart.
    EXPECT_EQ(WarehouseStock::current(db()), WarehouseStock::rebuilt(db(), A));

    // A second window reads the choice back from the database, where the first could be showing
    // what was picked on screen.
    frmInit again;
    EXPECT_EQ(again.fps1->text(rowOf(again, QStringLiteral("0204")), 9), QStringLiteral("乙仓"));
}

// 0204 opens with 3 at 33.33 for 100.00 in no warehouse, the default A. Ctrl+N adds a row of it
// below at 33.33, which takes 2 units into 乙仓 for 66.66: the item holds 5 units for 166.66,
// 33.332 a unit, so the rows come back as 3 for 99.996, 100.00, and 2 for 66.664, 66.66; A
// keeps its 3, B gains 2.
TEST_F(frmInitTest, AnItemTakesARowForEachWarehouseAtOneValue)
{
    keepTwoWarehouses();
    const WarehouseStock::Quantities before = WarehouseStock::current(db());
    frmInit w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Ctrl+N is a shortcut and needs an active window.
    QApplication::setActiveWindow(&w);
    const int row = rowOf(w, QStringLiteral("0204"));
    // The active cell decides which item the new row is for.
    ASSERT_TRUE(w.fps1->setActiveCell(row, 5));
    QTest::keyClick(w.fps1->view(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(w.fps1->text(row + 1, 1), QStringLiteral("0204"));
    chooseWarehouse(w, row + 1, QStringLiteral("乙仓"));
    type(w, row + 1, 5, QStringLiteral("2"));
    EXPECT_EQ(w.saveInitData(), -1);
    ASSERT_EQ(w.fps1->text(row + 1, 1), QStringLiteral("0204"));
    EXPECT_EQ(w.fps1->text(row, 9), QString());
    EXPECT_DOUBLE_EQ(w.fps1->number(row, 7), 100);
    EXPECT_EQ(w.fps1->text(row + 1, 9), QStringLiteral("乙仓"));
    EXPECT_DOUBLE_EQ(w.fps1->number(row + 1, 7), 66.66);
    // 166.66 / 5 has no exact binary form, hence the tolerance. The price keeps its third decimal
    // here and is not cut to 33.33.
    EXPECT_NEAR(w.fps1->number(row + 1, 6), 33.332, 1e-9);
    const WarehouseStock::Quantities after = WarehouseStock::current(db());
    EXPECT_DOUBLE_EQ(after.value({24, A}), before.value({24, A}));
    EXPECT_DOUBLE_EQ(after.value({24, B}), before.value({24, B}) + 2);
    // 100.00 + 66.66: rounding the two rows' amounts loses no cent of the item's value.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT total(famount) FROM tblStockBal WHERE fitemid = 24 AND fyear IS NULL")).toDouble(), 166.66);
}

} // namespace

namespace {

// Worked without the mouse: F7 in a row's 仓库 picks the warehouse from the warehouses' list, as
// in every other look-up; a quantity typed and Ctrl+S, the cell still open, saves it.
TEST_F(frmInitTest, F7PicksTheWarehouseAndCtrlSSavesWhatIsTyped)
{
    keepTwoWarehouses();
    // The same ids as in tblStock, because the id picked in the list is the one that ends up in
    // fstockid.
    db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (?, 'A', '甲仓', 4, 1), "
                                "(?, 'B', '乙仓', 4, 1)"),
                 {A, B});
    frmInit w;
    showActive(w);
    const int row = rowOf(w, QStringLiteral("0204"));
    ASSERT_GT(row, 0);
    ASSERT_TRUE(w.fps1->setActiveCell(row, 9));
    w.fps1->setFocus();
    bool listed = false;
    // Queued before F7 is pressed, since the list opens and closes within that key press. The flag
    // tells a list that did not open, or lacks B, from a choice that was not taken over.
    prompts.onDialog(QStringLiteral("frmItemList"), [&](QDialog& d) {
        auto& list = static_cast<basedata::frmItemList&>(d);
        listed = list.rowOf(B) > 0;
        list.list()->setCurrentRow(list.rowOf(B));
        list.confirm();
        return d.result();
    });
    QTest::keyClick(w.fps1->view(), Qt::Key_F7);
    EXPECT_TRUE(listed) << "F7 opened the warehouses' list";
    EXPECT_EQ(w.fps1->text(row, 9), QStringLiteral("乙仓"));

    ASSERT_TRUE(w.fps1->setActiveCell(row, 5));
    QTest::keyClicks(w.fps1->view(), QStringLiteral("4"));
    ASSERT_TRUE(w.fps1->isEditing());
    // No Return was pressed, so the editor still holds the 4. The key goes to the widget with the
    // focus, as it would from a keyboard, and the save has to take in the open cell first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("保存成功！"));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fqty, fstockid FROM tblStockBal WHERE fitemid = 24 AND fyear IS NULL")).rows(),
              (QList<QVariantList>{{4.0, B}}));
}

// Ctrl+S saves from anywhere in the window, as the tool bar's 保存 does: from the find box and
// from the grid not being typed into, not only from a cell being typed into.
TEST_F(frmInitTest, CtrlSSavesFromTheFindBoxAndFromTheGrid)
{
    frmInit w;
    showActive(w);
    const int row = rowOf(w, QStringLiteral("0204"));
    ASSERT_GT(row, 0);
    // The quantities differ from the stored 3 and from each other, so neither pass can succeed on
    // what was saved before it.
    const struct {
        const char* from;
        QWidget* focus;
        QString qty;
    } cases[] = {{"the find box", w.txt0, QStringLiteral("5")}, {"the grid", w.fps1->view(), QStringLiteral("6")}};
    for (const auto& c : cases) {
        prompts.clear();
        type(w, row, 5, c.qty);
        ASSERT_FALSE(w.fps1->isEditing());
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus) << c.from;
        QTest::keyClick(c.focus, Qt::Key_S, Qt::ControlModifier);
        // The whole list is compared, not just the last message, so a key press that saved twice
        // would fail.
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("保存成功！")}) << c.from;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fqty FROM tblStockBal WHERE fitemid = 24 AND fyear IS NULL")).toDouble(),
                  c.qty.toDouble())
            << c.from;
    }
}

} // namespace
