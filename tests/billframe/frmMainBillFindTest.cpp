/*
 * Drives the bill query dialog through its controls and checks what it makes of them. Field,
 * operator and value go into the condition grid, plain text into the boxes and fixed choices into
 * the lists; conditions() gathers them, and a journal attached with setJournal() runs them once
 * the dialog is accepted. Session, stored settings and SelectionMode are set before a dialog is
 * built, so tests that vary them build a new dialog for each case.
 */
#include "billframe/JournalProfile.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "common/mdlMain.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/PressAltKey.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using Col = frmMainBillFind::GridColumn;

class frmMainBillFindTest : public BillFixture {
protected:
    static QStringList listTexts(const frmMainBillFind& find)
    {
        // The lists are counted from 1, so index 0 of PC is left out.
        QStringList texts;
        for (int i = 1; i <= 4; ++i)
            texts << find.PC[i]->currentText();
        return texts;
    }
    // Chooses a field as the grid's list would: the cell takes the entry, then the list closes.
    static void chooseField(frmMainBillFind& find, int row, const QString& title)
    {
        // indexOf gives -1 for a title that is not in the list, and entry 0 is 无, so an index
        // above 0 means a real field. A failed ASSERT leaves just this helper; the calling test
        // runs on.
        const int index = int(find.fps1->cellFormat(row, Col::Title).items.indexOf(title));
        ASSERT_GT(index, 0) << title.toStdString();
        find.fps1->setComboIndex(row, Col::Title, index);
        // No list was really opened, so its closing is signalled by hand. The cell must hold the
        // new entry first, because whoever handles the signal may read it.
        Q_EMIT find.fps1->listClosed(row, Col::Title, index);
    }
    static void chooseOperator(frmMainBillFind& find, int row, const QString& words)
    {
        find.fps1->setText(row, Col::Operator, words);
    }
    static void saveScreenshot(QWidget& window, const QString& name)
    {
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
        // save() creates no folders, so the folder has to exist first; mkpath also succeeds when
        // it is already there.
        dir.mkpath(QStringLiteral("."));
        EXPECT_TRUE(window.grab().save(dir.filePath(name)));
    }
    JournalProfile profile;
};

TEST_F(frmMainBillFindTest, AFreshDialogShowsItsDefaultsAndRemembersThePeriod)
{
    frmMainBillFind find(state, profile);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("采购入库单查询"));
    EXPECT_FALSE(find.Check1->isChecked());
    EXPECT_FALSE(find.simpleFrame->isHidden());
    EXPECT_TRUE(find.conditionFrame->isHidden());
    // addMonths stays inside the shorter month: on 31 March the start is the last day of February,
    // and the dialog has to reckon the same way.
    EXPECT_EQ(find.dtp[0]->date(), QDate::currentDate().addMonths(-1));
    EXPECT_EQ(find.dtp[1]->date(), QDate::currentDate());
    EXPECT_EQ(listTexts(find), QStringList({QStringLiteral("全部"), QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("全部")}));
    EXPECT_EQ(find.PC[4]->count(), 3);
    EXPECT_EQ(find.PC[4]->itemText(0), QStringLiteral("退货"));
    // The dialog is not shown in this test, so isVisible() would be false for both buttons.
    // isVisibleTo() asks whether a button would show if the dialog did.
    EXPECT_TRUE(find.ImgSeek[0]->isVisibleTo(&find));
    EXPECT_FALSE(find.ImgSeek[4]->isVisibleTo(&find));

    find.Check1->setChecked(true);
    EXPECT_TRUE(find.simpleFrame->isHidden());
    EXPECT_FALSE(find.conditionFrame->isHidden());

    find.PC[1]->setCurrentIndex(1);
    find.saveChoices();
    // The setting holds the position of the entry in the list as text, under the module's key A1:
    // position 1 is written as "1".
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("QvStock"), QStringLiteral("A1"), QString()), QStringLiteral("1"));
}

TEST_F(frmMainBillFindTest, TheStoredPeriodSelectsItsEntryAndAnythingElseSelectsAll)
{
    // Positions 0 to 2 name a period, and blanks around the number do no harm: " 1 " still gives
    // 本月. A negative number, one past the list, a word and an empty text fall back to 全部.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "今天"}, {"2", "今年"}, {" 1 ", "本月"}, {"-1", "全部"}, {"7", "全部"}, {"x", "全部"}, {"", "全部"},
    };
    for (const auto& [stored, shown] : cases) {
        mdlMain::SetIniS(QStringLiteral("QvStock"), QStringLiteral("A1"), QString::fromUtf8(stored));
        frmMainBillFind find(state, profile);
        EXPECT_EQ(find.PC[1]->currentText(), QString::fromUtf8(shown)) << stored;
    }
}

TEST_F(frmMainBillFindTest, ChoosingBillsFixesCheckedAndNormal)
{
    JournalProfile free = profile;
    free.selectionPresets = false;
    struct Case {
        int mode;
        const JournalProfile* profile;
        bool fixed;
    };
    // Mode 0 leaves the lists free, and modes 1 and 2 fix them. The last case has mode 2 again
    // with selectionPresets off, which shows that the profile can lift the fixing.
    for (const Case& k : {Case{0, &profile, false}, Case{1, &profile, true}, Case{2, &profile, true}, Case{2, &free, false}}) {
        state.SelectionMode = k.mode;
        frmMainBillFind find(state, *k.profile);
        EXPECT_EQ(find.PC[2]->currentText(), k.fixed ? QStringLiteral("审核") : QStringLiteral("全部")) << k.mode;
        // 正常 is expected in both cases, because it is the default as well as the fixed choice;
        // what differs is whether the list can be changed.
        EXPECT_EQ(find.PC[3]->currentText(), QStringLiteral("正常"));
        EXPECT_EQ(find.PC[2]->isEnabled(), !k.fixed);
        EXPECT_EQ(find.PC[3]->isEnabled(), !k.fixed);
        EXPECT_TRUE(find.PC[1]->isEnabled());
        EXPECT_TRUE(find.PC[4]->isEnabled());
    }
}

TEST_F(frmMainBillFindTest, AFieldChoiceSetsItsOperatorsAndValueCell)
{
    frmMainBillFind find(state, profile);
    EXPECT_EQ(find.fps1->cellFormat(1, Col::Title).items.first(), QStringLiteral("无"));
    struct Case {
        const char* title;
        const char* column;
        ui::CellKind valueKind;
        QString value;
        const char* firstOperator;
        bool picker;
    };
    const Case cases[] = {
        {"数量", "fQty", ui::CellKind::Number, QStringLiteral("0"), "大于", false},
        {"单据日期", "fdate", ui::CellKind::Date, QDate::currentDate().toString(Qt::ISODate), "等于", false},
        {"供应商代码", "fsupplyidNumber", ui::CellKind::EditableList, QString(), "等于", true},
        {"单据编号", "fbillno", ui::CellKind::Text, QString(), "等于", false},
    };
    for (const Case& k : cases) {
        // An operator and a value from an earlier field are put in first. Without them the checks
        // below would also pass if choosing a field cleared nothing.
        find.fps1->setText(2, Col::Operator, QStringLiteral("包含"));
        find.fps1->setText(2, Col::Value, QStringLiteral("old"));
        chooseField(find, 2, QString::fromUtf8(k.title));
        EXPECT_EQ(find.fps1->text(2, Col::Field), QString::fromUtf8(k.column));
        EXPECT_EQ(find.fps1->text(2, Col::Operator), QString()) << "the old operator does not stay";
        // value(0) gives an empty text when the operator list is empty, so the check fails plainly
        // where first() would break off the run.
        EXPECT_EQ(find.fps1->cellFormat(2, Col::Operator).items.value(0), QString::fromUtf8(k.firstOperator)) << k.title;
        EXPECT_EQ(find.fps1->cellFormat(2, Col::Value).kind, k.valueKind) << k.title;
        EXPECT_EQ(find.fps1->cellFormat(2, Col::Value).pickerButton, k.picker) << k.title;
        EXPECT_EQ(find.fps1->number(2, Col::Value), k.value.toDouble()) << k.title;
        if (k.valueKind != ui::CellKind::Number)
            EXPECT_EQ(find.fps1->text(2, Col::Value), k.value) << k.title;
    }
}

TEST_F(frmMainBillFindTest, MovingDownNeedsTheRowsAboveComplete)
{
    frmMainBillFind find(state, profile);
    find.Check1->setChecked(true);
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    chooseField(find, 1, QStringLiteral("数量"));
    chooseOperator(find, 1, QStringLiteral("大于"));
    // Row 2 now has its field and gets a conjunction below, so the missing operator is what keeps
    // the grid from going on to row 3.
    chooseField(find, 2, QStringLiteral("单据编号"));
    find.fps1->setText(2, Col::Conjunction, QStringLiteral("与"));
    ASSERT_TRUE(find.fps1->setActiveCell(2, Col::Value));
    EXPECT_FALSE(find.fps1->setActiveCell(3, Col::Title)) << "row 2 has no operator";
    EXPECT_EQ(find.fps1->activeRow(), 2);
    EXPECT_TRUE(find.fps1->setActiveCell(1, Col::Value)) << "moving up is always allowed";
    chooseOperator(find, 2, QStringLiteral("包含"));
    // The value of row 2 is still empty here, so an operator is enough to let the grid move on; a
    // value is not asked for.
    EXPECT_TRUE(find.fps1->setActiveCell(3, Col::Title));
    saveScreenshot(find, QStringLiteral("frmMainBillFind-grid.png"));
}

// With all kinds kept a scanned barcode in a goods condition reads as the goods item's code, or
// its name where the condition compares names; without, it stays as typed.
TEST_F(frmMainBillFindTest, AScannedBarcodeInAGoodsConditionReadsAsItsGoods)
{
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fnumber = '0101'"));
    for (const bool allKinds : {true, false}) {
        // The session is set before the dialog is built. 52 turns the reading of barcodes on and 0
        // turns it off, which gives the two expected results below.
        setSession([allKinds](Session& s) { s.gDefaultStockId = allKinds ? 52 : 0; });
        frmMainBillFind find(state, profile);
        find.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
        // Both rows get their field and operator before the first move, since setActiveCell
        // refuses to go down past a row that lacks its operator.
        chooseField(find, 1, QStringLiteral("货品代码"));
        chooseOperator(find, 1, QStringLiteral("等于"));
        chooseField(find, 2, QStringLiteral("货品名称"));
        chooseOperator(find, 2, QStringLiteral("等于"));
        find.fps1->setText(2, Col::Conjunction, QStringLiteral("与"));
        for (const int row : {1, 2}) {
            ASSERT_TRUE(find.fps1->setActiveCell(row, Col::Value));
            // A scan arrives as typed digits followed by Enter, so the keys go to the grid's view
            // instead of the cell being set directly.
            QTest::keyClicks(find.fps1->view(), QStringLiteral("6901234567892"));
            QTest::keyClick(find.fps1->view(), Qt::Key_Return);
        }
        // Moving on to row 3 leaves both value cells before their texts are read.
        ASSERT_TRUE(find.fps1->setActiveCell(3, Col::Title));
        EXPECT_EQ(find.fps1->text(1, Col::Value), allKinds ? QStringLiteral("0101") : QStringLiteral("6901234567892"));
        EXPECT_EQ(find.fps1->text(2, Col::Value), allKinds ? QStringLiteral("贴片电阻") : QStringLiteral("6901234567892"));
    }
}

// The plain boxes read a scanned barcode as the condition grid does: the goods box as the code,
// the name box as the name; a supplier box and a barcode no goods carry keep what was typed.
TEST_F(frmMainBillFindTest, AScannedBarcodeInAGoodsBoxReadsAsItsGoods)
{
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '6901234567892' WHERE fnumber = '0101'"));
    struct Case {
        bool allKinds;
        int box;
        QString scanned;
        QString kept;
    };
    const QString barcode = QStringLiteral("6901234567892");
    // Box 2 takes the goods code and box 3 the goods name. Box 0 is the supplier's and keeps the
    // digits, as does a barcode that no goods carry. The last case repeats the first with the
    // switch off, so the digits stay as scanned.
    const Case cases[] = {
        {true, 2, barcode, QStringLiteral("0101")},
        {true, 3, barcode, QStringLiteral("贴片电阻")},
        {true, 0, barcode, barcode},
        {true, 2, QStringLiteral("9999999999994"), QStringLiteral("9999999999994")},
        {false, 2, barcode, barcode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        setSession([&c](Session& s) { s.gDefaultStockId = c.allKinds ? 52 : 0; });
        frmMainBillFind find(state, profile);
        find.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
        find.txt[c.box]->setFocus();
        QTest::keyClicks(find.txt[c.box], c.scanned);
        QTest::keyClick(find.txt[c.box], Qt::Key_Return);
        EXPECT_EQ(find.txt[c.box]->text(), c.kept);
        // The conditions must carry the same text as the box, because the query is built from them
        // and not from what the clerk sees.
        EXPECT_EQ(find.conditions().boxes.at(c.box).text, c.kept);
    }
}

TEST_F(frmMainBillFindTest, TheConditionsAreReadAsTheControlsHoldThemAndClearedTogether)
{
    frmMainBillFind find(state, profile);
    find.txt[3]->setText(QStringLiteral("电阻"));
    find.PC[2]->setCurrentIndex(1);
    find.PC[4]->setCurrentIndex(1);
    chooseField(find, 1, QStringLiteral("数量"));
    chooseOperator(find, 1, QStringLiteral("大于"));
    find.fps1->setText(1, Col::Value, QStringLiteral("5"));

    // This is a copy of what the controls hold now; clearing them further down does not change it.
    const QueryConditions c = find.conditions();
    EXPECT_EQ(c.boxes.at(3).column, QStringLiteral("fitemidname"));
    EXPECT_EQ(c.boxes.at(3).text, QStringLiteral("电阻"));
    // Unfilled grid rows are part of the list, so its size is fixed and grid row 1 is found at
    // position 0.
    EXPECT_EQ(c.rows.size(), frmMainBillFind::ConditionRows);
    EXPECT_EQ(c.rows.at(0).column, QStringLiteral("fQty"));
    EXPECT_EQ(c.rows.at(0).kind, QStringLiteral("1"));
    EXPECT_EQ(c.rows.at(0).op, QStringLiteral("大于"));
    // The value is compared as a number, so the check does not depend on how the cell writes 5.
    EXPECT_EQ(c.rows.at(0).value.toDouble(), 5.0);
    // These are codes and not list positions: the period list was left alone, stands at 全部 and
    // gives 10.
    EXPECT_EQ(std::tuple(c.period, c.checkState, c.cancelState, c.direction), std::tuple(10, 2, 2, 0));

    find.clearConditions();
    const QueryConditions cleared = find.conditions();
    for (const QueryConditions::TextBox& box : cleared.boxes)
        EXPECT_TRUE(box.text.isEmpty());
    // The loop walks the enum by number and so relies on the columns from Conjunction to ItemType
    // following one another without gaps.
    for (int col = Col::Conjunction; col <= Col::ItemType; ++col)
        EXPECT_TRUE(find.fps1->text(1, col).isEmpty()) << col;
    EXPECT_EQ(find.fps1->cellFormat(1, Col::Value).kind, ui::CellKind::Number) << "cell kinds stay";
    EXPECT_EQ(find.PC[2]->currentIndex(), 1) << "the lists keep their choice";
}

TEST_F(frmMainBillFindTest, F7InABoxWithoutAPickerChangesNothing)
{
    frmMainBillFind find(state, profile);
    find.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find));
    // Box 4 shows no ImgSeek button, so F7 has nothing to open for it. The empty prompt log below
    // shows that no message came up either.
    find.txt[4]->setText(QStringLiteral("0805"));
    QTest::keyClick(find.txt[4], Qt::Key_F7);
    EXPECT_EQ(find.txt[4]->text(), QStringLiteral("0805"));
    EXPECT_TRUE(prompts.log().isEmpty());
    saveScreenshot(find, QStringLiteral("frmMainBillFind.png"));
}

} // namespace

// A start date, or a condition's value, typed and the query's Alt key pressed at once, the focus
// still in the box: the journal lists the bills of what the dialog shows, as when the value is
// set before 确定.
TEST_F(frmMainBillFindTest, TheQueryRunsOnWhatWasTypedBeforeItsAltKey)
{
    const QString typedStart = QStringLiteral("2023-01-01");
    // The bills the journal lists once `enter` has filled the dialog, by keys or directly.
    const auto listed = [this](const std::function<void(frmMainBillFind&)>& enter) {
        // The journal keeps to this dialog's conditions, so it is declared after the dialog and
        // destroyed before it. setJournal() then ties the dialog to it, which has to happen before
        // the query is confirmed.
        frmMainBillFind find(state, profile);
        frmMainBillResult journal(state, profile, find);
        find.setJournal(&journal);
        find.show();
        find.activateWindow();
        // The Alt key goes to the active window, so the dialog must be active before anything is
        // typed. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&find));
        enter(find);
        EXPECT_EQ(find.result(), QDialog::Accepted);
        return journal.billIds();
    };
    // Each case reaches the same conditions twice: by keys, with the focus left in the control
    // when Alt+Q comes, and by setting the values and clicking. If the typed text were not taken
    // over before the query ran, the two lists would differ.
    const struct {
        const char* what;
        std::function<void(frmMainBillFind&)> typed;
        std::function<void(frmMainBillFind&)> set;
    } cases[] = {
        {"start date",
         [&](frmMainBillFind& find) {
             find.dtp[0]->setFocus(Qt::TabFocusReason);
             typeText(find.dtp[0], typedStart);
             pressAltKey(Qt::Key_Q);
         },
         [&](frmMainBillFind& find) {
             find.dtp[0]->setIsoText(typedStart);
             find.cmdXPOK->click();
         }},
        {"condition value",
         [](frmMainBillFind& find) {
             find.dtp[0]->setIsoText(QStringLiteral("2000-01-01"));
             find.Check1->setChecked(true);
             chooseField(find, 1, QStringLiteral("数量"));
             chooseOperator(find, 1, QStringLiteral("大于"));
             find.fps1->setFocus(Qt::TabFocusReason);
             find.fps1->setActiveCell(1, Col::Value);
             // The keys go to whichever widget has the focus once the value cell is active, as
             // they would for a clerk.
             typeText(QApplication::focusWidget(), QStringLiteral("50"));
             pressAltKey(Qt::Key_Q);
         },
         [](frmMainBillFind& find) {
             find.dtp[0]->setIsoText(QStringLiteral("2000-01-01"));
             find.Check1->setChecked(true);
             chooseField(find, 1, QStringLiteral("数量"));
             chooseOperator(find, 1, QStringLiteral("大于"));
             find.fps1->setText(1, Col::Value, QStringLiteral("50"));
             find.cmdXPOK->click();
         }},
    };
    // This is the list under the dialog's own defaults. A case whose expected list equalled it
    // could not tell a lost entry from one that was taken over.
    const QStringList untouched = listed([](frmMainBillFind& find) { find.cmdXPOK->click(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList expected = listed(c.set);
        ASSERT_NE(expected, untouched) << "the value typed makes a difference";
        EXPECT_EQ(listed(c.typed), expected);
    }
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.lastMessage().toStdString();
}

namespace {

// Dates typed the wrong way round would list no bill and say nothing: the dialog says so and
// stays. The advanced conditions take no dates, so they are not checked.
TEST_F(frmMainBillFindTest, AStartDateAfterTheEndDateIsRefused)
{
    for (const bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced" : "simple");
        // Messages from the round before would otherwise be counted in this one.
        prompts.clear();
        frmMainBillFind find(state, profile);
        frmMainBillResult journal(state, profile, find);
        find.setJournal(&journal);
        find.Check1->setChecked(advanced);
        find.dtp[0]->setIsoText(QStringLiteral("2026-12-31"));
        find.dtp[1]->setIsoText(QStringLiteral("2026-01-01"));
        find.cmdXPOK->click();
        // Rejected is also the result of a QDialog that was not closed at all, so in the simple
        // case it says that 确定 did not accept the dialog.
        EXPECT_EQ(find.result(), advanced ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(prompts.messages(), advanced ? QStringList() : QStringList{QStringLiteral("起始日期应小于或等于截止日期!")});
    }
}

} // namespace
