/*
 * Exercises the line grid of the bill editor: codes typed or picked, the fields they bring along,
 * prices and amounts, row commands, the goods list under a cell, frozen columns and the footer. A
 * code gives its cell an item id and fills the name and other fields of the row; quantity and
 * price give the amount, and changes to the lines are summed into row 1 of fps2, the footer below
 * the lines in fps1. Leaving a cell is what has its entry checked, so setActiveCell returning
 * false means that the grid refused the move. Session options and layout changes must be in place
 * before an editor is built, since it takes them from the module state.
 */
#include "basedata/frmItemList.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/grid/SpreadModel.h"
#include "platform/ui/grid/TipLabel.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/CostlessClerk.h"

#include <QAction>
#include <QFontMetrics>

namespace {

// Column numbers of the lines, the same in fps1 and fps2. Price also serves as the fcol value in a
// layout update, so these must agree with the stored layout; column 5 is not used here.
constexpr int Code = 1, Name = 2, Model = 3, Unit = 4, Qty = 6, Price = 7, Amount = 8;

class BillGridEditingTest : public BillFixture {};

TEST_F(BillGridEditingTest, LinesAreTypedInOrderAndUnknownCodesAreRefusedOnce)
{
    frmMainBill editor(state);
    showEditor(editor);
    ui::SpreadGrid* grid = editor.fps1;
    EXPECT_TRUE(grid->setActiveCell(1, Name));
    EXPECT_FALSE(grid->setActiveCell(2, Name));   // row 1 has no code yet
    EXPECT_EQ(grid->activeRow(), 1);

    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    EXPECT_EQ(grid->text(1, Name), QStringLiteral("贴片电阻"));
    EXPECT_EQ(grid->id(1, Code), QStringLiteral("13"));
    // Gives the row a typed price, so that the unknown code that follows can be seen to clear it
    // along with the name, model and unit.
    typeInCell(editor, 1, Price, QStringLiteral("9"));

    typeInCell(editor, 1, Code, QStringLiteral("nosuch"));
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("货品代码录入错误!")});
    EXPECT_EQ(prompts.log().last().icon, ui::Icon::Critical);
    EXPECT_EQ(grid->activeCol(), Code);
    // The wrong text stays for the clerk to correct, but the id is emptied, so the row no longer
    // points to item 13.
    EXPECT_EQ(grid->text(1, Code), QStringLiteral("nosuch"));
    for (int col : {Name, Model, Unit, Price})
        EXPECT_TRUE(grid->text(1, col).isEmpty()) << col;
    EXPECT_TRUE(grid->id(1, Code).isEmpty());

    // The cursor is still in the code cell, so each attempt to leave checks the same text again.
    // Refusals alternate between silent and spoken: the message count stays at 1 here and goes to
    // 2 on the next attempt.
    EXPECT_FALSE(grid->setActiveCell(1, Name));   // the same text again: refused without a word
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_FALSE(grid->setActiveCell(1, Name));   // then the message comes back
    EXPECT_EQ(prompts.messages().size(), 2);

    typeInCell(editor, 1, Code, QStringLiteral("0201"));
    EXPECT_EQ(grid->text(1, Name), QStringLiteral("螺丝"));
    EXPECT_TRUE(grid->setActiveCell(2, Code));

    // Emptying the code empties what came with it but keeps the figures.
    typeInCell(editor, 1, Qty, QStringLiteral("3"));
    ASSERT_TRUE(grid->setActiveCell(1, Code));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    ASSERT_TRUE(grid->setActiveCell(1, Name));
    EXPECT_TRUE(grid->text(1, Name).isEmpty());
    EXPECT_EQ(grid->number(1, Qty), 3);
    // Still the two messages from before: an emptied code, unlike an unknown one, lets the cursor
    // go without complaint.
    EXPECT_EQ(prompts.messages().size(), 2);
}

TEST_F(BillGridEditingTest, PurchasePriceFillsOnlyABlankOrZeroPrice)
{
    setSession([](Session& s) { s.gFPrice1 = 1; });
    frmMainBill editor(state);
    showEditor(editor);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    EXPECT_DOUBLE_EQ(editor.fps1->number(1, Price), 0.02);
    // The price goes in ahead of the code on purpose: when 0201 is looked up it finds 9 there and
    // leaves it, whereas row 1 had a blank price and received 0.02.
    typeInCell(editor, 2, Price, QStringLiteral("9"));
    typeInCell(editor, 2, Code, QStringLiteral("0201"));
    EXPECT_EQ(editor.fps1->number(2, Price), 9);
}

TEST_F(BillGridEditingTest, TotalsFollowEveryLineChangeAndAmountsGivePrices)
{
    frmMainBill editor(state);
    showEditor(editor);
    ui::SpreadGrid* grid = editor.fps1;
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    typeInCell(editor, 1, Qty, QStringLiteral("4"));
    typeInCell(editor, 1, Amount, QStringLiteral("100"));
    // An amount typed over a quantity works backwards to the price: 100 / 4 = 25.
    EXPECT_EQ(grid->number(1, Price), 25);
    typeInCell(editor, 2, Code, QStringLiteral("0201"));
    // With a quantity of 0 no price can be divided out of the amount 50, so the price stays blank.
    typeInCell(editor, 2, Qty, QStringLiteral("0"));
    typeInCell(editor, 2, Amount, QStringLiteral("50"));
    EXPECT_TRUE(grid->text(2, Price).isEmpty());
    typeInCell(editor, 2, Qty, QStringLiteral("6"));
    EXPECT_EQ(editor.fps2->number(1, Qty), 10);
    // The new quantity of 6 reworks row 2 from its blank price, so the 50 typed earlier no longer
    // counts and row 1's 100 remains.
    EXPECT_EQ(editor.fps2->number(1, Amount), 100);

    ASSERT_TRUE(grid->setActiveCell(1, Qty));
    editor.MenuCopyRow_Click();
    EXPECT_EQ(grid->text(1, Code), QStringLiteral("0101"));
    // The id in column 0 is that of the stored line; a copy must not carry one, or a save would
    // take it for an existing line.
    EXPECT_TRUE(grid->id(1, 0).isEmpty());
    EXPECT_EQ(grid->text(3, Code), QStringLiteral("0201"));
    // Copying row 1 adds its 4 and 100 once more: 10 + 4 = 14 and 100 + 100 = 200. The line with
    // 0201 has moved from row 2 to row 3.
    EXPECT_EQ(editor.fps2->number(1, Qty), 14);
    EXPECT_EQ(editor.fps2->number(1, Amount), 200);

    prompts.answer(ui::Answer::Yes);
    editor.Toolbar1_ButtonClick(QStringLiteral("DeleteRow"));
    // One of the two rows with 0101 is gone: 14 - 4 = 10. Removing the row with 0201 would have
    // left 8.
    EXPECT_EQ(editor.fps2->number(1, Qty), 10);
    prompts.answer(ui::Answer::No);
    editor.MenuDelRow_Click();
    EXPECT_EQ(editor.fps2->number(1, Qty), 10);

    prompts.answer(ui::Answer::Yes);
    editor.Toolbar1_ButtonClick(QStringLiteral("InsertRow"));
    // The blank row goes in above the active one, pushing 0101 to row 2; having no figures, it
    // leaves the total at 10.
    EXPECT_TRUE(grid->text(1, Code).isEmpty());
    EXPECT_EQ(grid->text(2, Code), QStringLiteral("0101"));
    EXPECT_EQ(editor.fps2->number(1, Qty), 10);
    // Three questions for four commands: the declined deletion asked as well, and copying a row
    // asks nothing.
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("确定要删除吗?"), QStringLiteral("确定要删除吗?"),
                                               QStringLiteral("确定要插入吗?")}));
}

// The amount a line works out is stored as the clerk sees it, half a cent going up: 1 at 2.675
// (its double a hair below) is 2.68, 3 at 0.335 is 1.005, 1.01; 0.7 at 1.5 is 1.05. Prices
// are kept to three places here; with two a third is not taken.
TEST_F(BillGridEditingTest, AWorkedOutAmountIsStoredAsShownHalfACentUp)
{
    db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = 3 WHERE ftypeid = 1 AND fcol = ?"), {Price});
    // The fixture started the state before the layout was changed; starting it again makes the
    // editors below work with three price decimals.
    state.start();
    // The amount is checked twice, as text in the grid and as the number in the table, since a
    // value could be shown rounded and still be stored unrounded.
    struct Case { const char* qty; const char* price; const char* shown; double stored; };
    const Case cases[] = {{"1", "2.675", "2.68", 2.68}, {"3", "0.335", "1.01", 1.01}, {"0.7", "1.5", "1.05", 1.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qty << " at " << c.price);
        frmMainBill editor(state);
        showEditor(editor);
        editor.td[1]->lineEdit()->setFocus();
        QTest::keyClicks(editor.td[1]->lineEdit(), QStringLiteral("02"));
        typeInCell(editor, 1, Code, QStringLiteral("0101"));
        typeInCell(editor, 1, Qty, QString::fromLatin1(c.qty));
        typeInCell(editor, 1, Price, QString::fromLatin1(c.price));
        EXPECT_EQ(editor.fps1->text(1, Amount), QString::fromLatin1(c.shown));
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        // The highest finterid belongs to the bill just saved, which has one line. The comparison
        // is exact, so an unrounded 2.675 or 1.005 would fail.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = (SELECT max(finterid) FROM icstockbill)"))
                      .toDouble(),
                  c.stored);
        editor.close();
    }
}

TEST_F(BillGridEditingTest, PickedGoodsBecomeLinesUnderTheActiveRowAndMarkTheBillChanged)
{
    // These rows are the list importPickedItems takes in, kept per user; fuserid 1 is the user
    // logged in.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 13, 2), (1, 14, 3), (1, 21, 4)"));
    // A stored bill opens unchanged, so the changed flag checked at the end can come only from the
    // import.
    frmMainBill editor(state, EditorOpening{.mode = EditorOpening::Modify, .billId = 4});
    showEditor(editor);
    ui::SpreadGrid* grid = editor.fps1;
    ASSERT_FALSE(editor.isChanged());
    const int rows = grid->rowCount();
    const QString oldRow4 = grid->text(4, Code);
    // The first good picked overwrites row 3, so that row's quantity leaves the total before the
    // 2, 3 and 4 picked are added.
    const double total = editor.fps2->number(1, Qty) - grid->number(3, Qty) + 2 + 3 + 4;
    ASSERT_TRUE(grid->setActiveCell(3, Code));

    editor.importPickedItems();
    EXPECT_EQ(grid->text(3, Code), QStringLiteral("0101"));
    EXPECT_EQ(grid->text(4, Code), QStringLiteral("0102"));
    EXPECT_EQ(grid->text(5, Code), QStringLiteral("0201"));
    EXPECT_EQ(grid->text(5, Name), QStringLiteral("螺丝"));
    EXPECT_EQ(grid->id(5, Code), QStringLiteral("21"));
    EXPECT_TRUE(grid->id(4, 0).isEmpty());   // new lines
    // The first good took the active row and the other two were inserted beneath it, so the old
    // row 4 is now row 6 and the grid has two rows more.
    EXPECT_EQ(grid->text(6, Code), oldRow4);
    EXPECT_EQ(grid->number(4, Qty), 3);
    EXPECT_EQ(grid->rowCount(), rows + 2);
    EXPECT_EQ(grid->activeRow(), 3) << "the quantity of the first good picked is what the clerk fills next";
    EXPECT_EQ(grid->activeCol(), Qty);
    const auto background = [&](int row) { return grid->model()->data(grid->model()->indexAt(row, Qty), Qt::BackgroundRole); };
    EXPECT_EQ(background(3).value<QColor>(), QColor(188, 244, 254)) << "the row the cursor went to is marked";
    // Row 6 is one of the bill's older lines; it shows that the colour marks the cursor's row and
    // not the whole column.
    EXPECT_NE(background(6).value<QColor>(), QColor(188, 244, 254));
    EXPECT_DOUBLE_EQ(editor.fps2->number(1, Qty), total);
    EXPECT_TRUE(editor.isChanged());
    prompts.answer(ui::Answer::No);
    editor.close();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("单据已经改变，是否保存？")});
}

// Goods picked with F7 come in at the price the same goods typed by code come in at: the
// purchase price where the set's option gives it, else the stock unit cost where the kind
// prices its lines so (33.33 for 10 in stock).
TEST_F(BillGridEditingTest, PickedGoodsArePricedAsGoodsTypedByCode)
{
    // Replaces the good's stock so that its unit cost is known: 33.33 / 10 = 3.333.
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = 13"));
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (13, 10, 33.33)"));
    using LinePrice = BillProfile::LinePrice;
    // Expected prices by rule: the purchase price 0.02 with the option on and 0 with it off for
    // kind 1, the stock cost for kinds 3 and 5 whatever the option says.
    const struct {
        int kind;
        LinePrice rule;
        int purchasePrice;
        double expected;
    } cases[] = {
        {1, LinePrice::PurchasePrice, 1, 0.02},
        {1, LinePrice::PurchasePrice, 0, 0},
        {3, LinePrice::StockCostWhenEmpty, 1, 3.333},
        {5, LinePrice::StockCostAlways, 0, 3.333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", purchase price " << c.purchasePrice);
        setSession([&](Session& s) { s.gFPrice1 = c.purchasePrice; });
        // Built after the session is set, because start() has to see this case's option. The
        // fixture's own state is of kind 1 and would not do for the others.
        BillModuleState kindState{BillProfile{.kind = c.kind, .linePrice = c.rule}};
        kindState.start();
        frmMainBill editor(kindState);
        showEditor(editor);
        typeInCell(editor, 1, Code, QStringLiteral("0101"));
        // Row 2 can be entered because row 1 has its code by now. The same good is typed in row 1
        // and picked in row 2, so the two prices can be compared within one bill.
        ASSERT_TRUE(editor.fps1->setActiveCell(2, Code));
        prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& d) {
            auto& list = static_cast<basedata::frmItemList&>(d);
            list.choose(list.rowOf(13));
            list.confirm();
            return d.result();
        });
        QTest::keyClick(editor.fps1->view(), Qt::Key_F7);
        ASSERT_EQ(editor.fps1->text(2, Code), QStringLiteral("0101"));
        // The tolerance is far below a cent, so a stock cost cut to 3.33 would not pass for 3.333.
        EXPECT_NEAR(editor.fps1->number(1, Price), c.expected, 1e-9) << "typed";
        EXPECT_NEAR(editor.fps1->number(2, Price), c.expected, 1e-9) << "picked";
        prompts.answer(ui::Answer::No);
        editor.close();
    }
}

// Lines the picker adds get the editor's small row height; their text must still show whole,
// and so must every row of the next new bill.
TEST_F(BillGridEditingTest, PickedLinesAndANewBillShowTheirTextWhole)
{
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 13, 2), (1, 14, 3), (1, 21, 4)"));
    frmMainBill editor(state);
    showEditor(editor);
    ui::SpreadGrid* grid = editor.fps1;
    const int needs = QFontMetrics(grid->view()->font()).height();
    const auto rowsShowText = [&] {
        // The grid counts its rows from 1 and the view beneath it from 0, hence row - 1.
        for (int row = 1; row < grid->rowCount(); ++row)
            EXPECT_GT(grid->view()->rowHeight(row - 1), needs) << row;
    };
    ASSERT_TRUE(grid->setActiveCell(1, Code));
    editor.importPickedItems();
    ASSERT_EQ(grid->text(3, Code), QStringLiteral("0201"));
    rowsShowText();
    prompts.answer(ui::Answer::No);
    // Ctrl+N on a changed bill asks whether to save it; the No prepared above discards the picked
    // lines and starts the new bill.
    QTest::keyClick(&editor, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(grid->text(1, Code).isEmpty());
    rowsShowText();
}

// The goods list under a code cell gives each item's stock: 3,000,000 of 0101 worth
// 10,000,000, at 3 (3.33 to the set's price decimals, none). Whoever may not see costs sees the quantity and neither price nor amount.
TEST_F(BillGridEditingTest, TheGoodsListShowsTheStocksCostOnlyToWhoeverMaySeeIt)
{
    db().execute(QStringLiteral("UPDATE tblTimeStock SET fqty = 3000000, famount = 10000000 WHERE fitemid = 13"));
    // The administrator has to come first: becoming the clerk is not undone within the loop.
    const struct {
        const char* who;
        bool clerk;
        QStringList figures;   // quantity, price, amount
    } cases[] = {
        {"the administrator", false, {"3000000", "3", "10000000"}},
        {"a clerk without the right to see costs", true, {"3000000", "", ""}},
    };
    for (const auto& c : cases) {
        if (c.clerk) {
            testing_support::becomeClerkWithoutCost();
            // Restarts the state so that the next editor is built for the clerk and not with what
            // was read for the administrator.
            state.start();
        }
        frmMainBill editor(state);
        showEditor(editor);
        ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
        // The keys are left without Return, as the list belongs to a cell still being typed in.
        QTest::keyClicks(editor.fps1->view(), QStringLiteral("0101"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.cmbEntry->isVisible(); }, 5000)) << c.who;
        ASSERT_EQ(editor.cmbEntry->cell(0, 0), QStringLiteral("0101")) << c.who;
        // The list counts its rows and columns from 0, unlike the grid: column 0 is the code, and
        // 4, 5 and 6 are quantity, price and amount. Withheld figures are expected as empty text,
        // not as 0, which would read as a cost.
        EXPECT_EQ((QStringList{editor.cmbEntry->cell(0, 4), editor.cmbEntry->cell(0, 5), editor.cmbEntry->cell(0, 6)}),
                  c.figures) << c.who;
        QTest::keyClick(editor.fps1->view(), Qt::Key_Escape);
    }
}

TEST_F(BillGridEditingTest, TypingACodeListsMatchesUnderTheCell)
{
    frmMainBill editor(state);
    showEditor(editor);
    ASSERT_TRUE(editor.fps1->setActiveCell(1, Code));
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("010"));
    // The list comes once the keys typed are read; from a server, once its answer is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.cmbEntry->isVisible(); }, 5000));
    EXPECT_EQ(editor.cmbEntry->cell(0, 0), QStringLiteral("0101"));
    const QRect cell = editor.fps1->cellRect(1, Code, &editor);
    // QRect::bottom() is the last pixel row inside the cell, so the list starts on the very next
    // one, with no gap or overlap.
    EXPECT_EQ(editor.cmbEntry->geometry().top(), cell.bottom() + 1);
    QTest::keyClick(editor.fps1->view(), Qt::Key_Down);
    // The first Down goes to the first match, 0101, and the second to 0102, which Tab then takes
    // into the cell.
    QTest::keyClick(editor.fps1->view(), Qt::Key_Down);
    QTest::keyClick(editor.fps1->view(), Qt::Key_Tab);
    EXPECT_FALSE(editor.cmbEntry->isVisible());
    EXPECT_EQ(editor.fps1->text(1, Code), QStringLiteral("0102"));
    EXPECT_EQ(editor.fps1->text(1, Name), QStringLiteral("贴片电容"));

    // Esc drops the typing and its list together.
    ASSERT_TRUE(editor.fps1->setActiveCell(2, Code));
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("020"));
    // The list comes once the keys typed are read; from a server, once its answer is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.cmbEntry->isVisible(); }, 5000));
    QTest::keyClick(editor.fps1->view(), Qt::Key_Escape);
    EXPECT_FALSE(editor.cmbEntry->isVisible());
    EXPECT_TRUE(editor.fps1->text(2, Code).isEmpty());

    // F7 hands the typing to the picker, and the list does not stay up behind it.
    QTest::keyClicks(editor.fps1->view(), QStringLiteral("020"));
    // The list comes once the keys typed are read; from a server, once its answer is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.cmbEntry->isVisible(); }, 5000));
    // Starts as true so that the check also fails if F7 never opens the picker and the handler
    // does not run.
    bool listUnderPicker = true;
    prompts.onDialog(QStringLiteral("frmItemList"), [&](QDialog&) {
        listUnderPicker = editor.cmbEntry->isVisible();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(editor.fps1->view(), Qt::Key_F7);
    EXPECT_FALSE(listUnderPicker);
    EXPECT_FALSE(editor.cmbEntry->isVisible());
    // Row 1 still holds 0102, so closing asks about the change and needs an answer.
    prompts.answer(ui::Answer::No);
    editor.close();
}

TEST_F(BillGridEditingTest, FrozenColumnsTakeOnlyACountInsideTheGrid)
{
    frmMainBill editor(state);
    showEditor(editor);
    struct Case { const char* answer; int frozen; };
    // The answers run on one editor, so a refused one must leave the count of the answer before
    // it. Halves go to the even number, 2.5 to 2 and 3.5 to 4, and surrounding spaces are
    // accepted. The nan, inf and 1e308 entries parse as numbers but fit no int, so they have to be
    // turned away before any conversion.
    for (const Case& c : {Case{"2", 2}, Case{"-1", 2}, Case{"abc", 2}, Case{"999", 2}, Case{" 2.5 ", 2}, Case{"3.5", 4},
                          Case{"nan", 4}, Case{"-nan", 4}, Case{"inf", 4}, Case{"1e308", 4}, Case{"0", 0}}) {
        prompts.answerInput(QLatin1String(c.answer));
        editor.MenuLockCols_Click();
        EXPECT_EQ(editor.fps1->frozenColumns(), c.frozen) << c.answer;
        // The footer freezes with the lines; otherwise a total would slide out from under its
        // column when scrolling.
        EXPECT_EQ(editor.fps2->frozenColumns(), c.frozen) << c.answer;
    }
    EXPECT_EQ(editor.lockCols, QStringLiteral("0"));
}

// 99,999 at 11,164,197.53 come to 1,116,408,588,802.47: the footer shows the total whole, its
// column widened in the lines as well, and no cell shows "###".
TEST_F(BillGridEditingTest, TheFooterTotalIsShownWhole)
{
    frmMainBill editor(state);
    showEditor(editor);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    typeInCell(editor, 1, Qty, QStringLiteral("99999"));
    typeInCell(editor, 1, Price, QStringLiteral("11164197.53"));
    // Lets the event loop run, so that the widened column is laid out before it is measured.
    QTest::qWait(50);
    const QString total = editor.fps2->model()->indexAt(1, Amount).data().toString();
    // The separators are taken out before comparing, so the check is on the digits and not on how
    // they are grouped.
    EXPECT_EQ(QString(total).remove(u','), QStringLiteral("1116408588802.47"));
    const int needed = QFontMetrics(editor.fps2->font()).horizontalAdvance(total);
    EXPECT_GE(editor.fps2->cellRect(1, Amount, &editor).width(), needed);
    // Equal widths keep the total under its column, so widening the footer must widen the lines
    // too.
    EXPECT_EQ(editor.fps1->cellRect(1, Amount, &editor).width(), editor.fps2->cellRect(1, Amount, &editor).width());
    editortyping::screenshot(editor, QStringLiteral("footer-total.png"));

    // The price, too wide for its column among the others, is "###" rather than cut; its tip
    // gives it whole and names the column.
    const QRect price = editor.fps1->cellRect(1, Price, editor.fps1->view()->viewport());
    // Whether the price fits depends on the fonts of the machine, so the tip is checked only where
    // the text is really too wide.
    if (QFontMetrics(editor.fps1->font()).horizontalAdvance(editor.fps1->model()->indexAt(1, Price).data().toString())
        > price.width() - 6) {
        QTest::mouseMove(editor.fps1->view()->viewport(), price.center());
        auto* tip = editor.fps1->view()->findChild<ui::TipLabel*>();
        ASSERT_NE(tip, nullptr);
        // The tip does not have to be up as soon as the mouse moves, so the test waits for it up
        // to three seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 3000));
        EXPECT_EQ(QString(tip->text().section(u'\n', 0, 0)).remove(u','), QStringLiteral("11164197.53"));
        EXPECT_TRUE(tip->text().contains(QStringLiteral("“单价”列太窄"))) << tip->text().toStdString();
    }
    prompts.answer(ui::Answer::No);
    editor.close();
}

} // namespace
