/*
 * Drives the bill editor through its tool bar, menus and cells, and checks what ends up in the
 * window, in the database and among the prompts. Where a command asks whether to save, the answer
 * is set before the command is run, so the order of those two lines matters. Two tests compare
 * their prompts as one list at the end, which also shows that no further question came up. The
 * last test follows the options from one editor into the next.
 */
#include "billframe/store/BillActions.h"
#include "billframe/editor/EditorOptions.h"
#include "billframe/editor/HeadLookup.h"
#include "common/mdlMain.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/billframe/BillFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

// Column numbers in the goods grid, whose first goods line is row 1.
constexpr int Code = 1, Qty = 6;

class BillEditorCommandsTest : public BillFixture {
protected:
    // Opens a stored bill as the journal does; list holds the bills that browsing moves through.
    static EditorOpening fromJournal(qint64 billId, const QStringList& list)
    {
        return EditorOpening{.mode = EditorOpening::Modify, .billId = billId, .billIds = list, .fromJournal = true};
    }
    static bool enabled(frmMainBill& editor, const char* key)
    {
        return editor.Toolbar1->byKey(QLatin1String(key))->isEnabled();
    }
    // Asks the database and not the editor, so it shows what was stored. An unchecked bill has 0.
    int status(qint64 id) { return db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {id}).toInt(); }
};

TEST_F(BillEditorCommandsTest, BrowsingAsksBeforeLeavingAChangedBill)
{
    // Bill 5 stands in the middle of the list, so all four browse buttons lead somewhere.
    frmMainBill editor(state, fromJournal(5, {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7")}));
    showEditor(editor);
    EXPECT_EQ(editor.txtBillNo->text(), QStringLiteral("RK2405080004"));
    for (const char* key : {"First", "Back", "Next", "End"})
        EXPECT_TRUE(enabled(editor, key)) << key;

    typeInCell(editor, 1, Qty, QStringLiteral("77"));
    // Cancel stays on bill 5 and keeps the typed 77; the No further down drops it and moves on to
    // bill 7.
    prompts.answer(ui::Answer::Cancel);
    editor.Toolbar1_ButtonClick(QStringLiteral("Next"));
    EXPECT_EQ(editor.billId(), 5);
    EXPECT_EQ(editor.fps1->number(1, Qty), 77);

    prompts.answer(ui::Answer::No);
    editor.Toolbar1_ButtonClick(QStringLiteral("Next"));
    EXPECT_EQ(editor.billId(), 7);
    EXPECT_EQ(editor.txtBillNo->text(), QStringLiteral("RK2405100005"));
    EXPECT_FALSE(editor.isChanged());
    EXPECT_TRUE(enabled(editor, "Back"));
    // Bill 7 is the last in the list, which leaves only the way back.
    EXPECT_FALSE(enabled(editor, "Next"));
    EXPECT_FALSE(enabled(editor, "End"));
    // The direction of a stored bill can no longer be switched.
    EXPECT_FALSE(enabled(editor, "Red"));
    // The rows below the last line of bill 7 must hold neither a code nor a line id left over from
    // bill 5.
    const int lines = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = 7")).toInt();
    for (int row = lines + 1; row < editor.fps1->rowCount(); ++row)
        ASSERT_TRUE(editor.fps1->text(row, Code).isEmpty() && editor.fps1->id(row, 0).isEmpty()) << row;

    // A save that fails keeps the bill and its changes, and closing still asks.
    editor.headLookup(1)->clear();
    // The supplier was cleared just above, which is what makes the save after Yes fail with
    // 供应商不能为空.
    typeInCell(editor, 1, Qty, QStringLiteral("5"));
    prompts.answer(ui::Answer::Yes);
    editor.Toolbar1_ButtonClick(QStringLiteral("First"));
    EXPECT_EQ(editor.billId(), 7);
    EXPECT_TRUE(editor.isChanged());
    prompts.answer(ui::Answer::No);
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    // The question comes once for each of the four attempts to leave the bill, and the failed save
    // adds its reason after the third.
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("单据已经改变，是否保存？"), QStringLiteral("单据已经改变，是否保存？"),
                                               QStringLiteral("单据已经改变，是否保存？"), QStringLiteral("供应商不能为空"),
                                               QStringLiteral("单据已经改变，是否保存？")}));
}

TEST_F(BillEditorCommandsTest, LoadedBillsShowTheirStateAndDirection)
{
    struct Case { qint64 id; bool checked; bool red; };
    // One checked bill, one red bill and one that is neither, so both marks are seen on and off.
    for (const Case& c : {Case{1, true, false}, Case{8, false, true}, Case{4, false, false}}) {
        frmMainBill editor(state, fromJournal(c.id, {QString::number(c.id)}));
        // This editor is not shown, so isVisible would be false for every mark; isVisibleTo tells
        // whether the mark would appear along with the window.
        EXPECT_EQ(editor.ImgCheck->isVisibleTo(&editor), c.checked) << c.id;
        EXPECT_EQ(editor.fps1->isReadOnly(), c.checked) << c.id;
        EXPECT_EQ(editor.ImgRed->isVisibleTo(&editor), c.red) << c.id;
        EXPECT_EQ(editor.Toolbar1->byKey(QStringLiteral("Red"))->isChecked(), c.red) << c.id;
        // The red bill shows a positive quantity too, which is why the stored sum is taken with
        // std::abs for the total below.
        EXPECT_GT(editor.fps1->number(1, Qty), 0) << c.id;
        // A list of one bill leaves nowhere to browse to.
        for (const char* key : {"First", "Back", "Next", "End", "Red", "Blue"})
            EXPECT_FALSE(enabled(editor, key)) << c.id << key;
        EXPECT_FALSE(editor.headLookup(1)->entryId().isEmpty());
        EXPECT_EQ(editor.fps2->number(1, Qty),
                  std::abs(db().scalar(QStringLiteral("SELECT sum(fqty) FROM icstockbillentry WHERE finterid = ?"), {c.id}).toDouble()));
    }
}

TEST_F(BillEditorCommandsTest, CheckingChecksTheStoredBillOnlyOnce)
{
    {
        // A bill that was not saved yet cannot be checked, which gives the first message in the
        // list below.
        frmMainBill fresh(state);
        fresh.MenuCheck_Click();
    }
    frmMainBill editor(state, fromJournal(4, {QStringLiteral("4")}));
    showEditor(editor);
    typeInCell(editor, 1, Qty, QStringLiteral("9"));
    // No gives up the check as well, instead of checking the stored bill without the typed
    // quantity.
    prompts.answer(ui::Answer::No);
    editor.Toolbar1_ButtonClick(QStringLiteral("Check"));
    EXPECT_EQ(status(4), 0);

    // Yes saves first and then checks, so the two success messages come in that order.
    prompts.answer(ui::Answer::Yes);
    editor.Toolbar1_ButtonClick(QStringLiteral("Check"));
    EXPECT_EQ(status(4), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fchecker FROM icstockbill WHERE finterid = 4")).toInt(), 1);
    EXPECT_TRUE(editor.ImgCheck->isVisible());
    EXPECT_TRUE(editor.fps1->isReadOnly());
    EXPECT_EQ(editor.txtChecker->text(), QStringLiteral("管理员"));
    // Nothing has changed since the save, so no question comes, only the refusal with the bill
    // number.
    editor.MenuCheck_Click();
    EXPECT_EQ(prompts.messages(), (QStringList{QStringLiteral("请先保存单据!"), QStringLiteral("单据已经改变，是否保存？"),
                                               QStringLiteral("单据已经改变，是否保存？"), QStringLiteral("数据修改成功！"),
                                               QStringLiteral("审核成功!"),
                                               QStringLiteral("编号为:RK2405070003的单据已经审核!操作不成功")}));
    // Checking a bill must leave the stored stock equal to what a rebuild gives.
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

TEST_F(BillEditorCommandsTest, CheckingAListWithACancelledBillChecksNone)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = 7"));
    // The cancelled bill comes second, so bill 5 staying unchecked shows that the list is taken as
    // a whole or not at all.
    const ActionResult result = BillActions(db(), state.profile.billKind(), 1).run(BillAction::Check, {5, 7});
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.message, QStringLiteral("编号为:RK2405100005的单据已经作废!操作不成功"));
    EXPECT_EQ(status(5), 0);
    EXPECT_EQ(status(7), 0);
}

TEST_F(BillEditorCommandsTest, CopyNewAndDirectionFollowTheOptions)
{
    frmMainBill editor(state, fromJournal(8, {QStringLiteral("8")}));
    showEditor(editor);
    editor.menu(QStringLiteral("MenuBillHead"))->trigger();   // the copy leaves the head empty
    // The value 1 leaves the head out of a copy.
    EXPECT_EQ(editor.CopyHeader, 1);
    const QString code = editor.fps1->text(1, Code);
    editor.Toolbar1_ButtonClick(QStringLiteral("Copy"));
    EXPECT_EQ(editor.mode(), EditorOpening::New);
    EXPECT_TRUE(editor.isChanged());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增采购入库单"));
    EXPECT_TRUE(editor.headLookup(1)->entryId().isEmpty());
    EXPECT_EQ(editor.fps1->text(1, Code), code);
    // The code is copied but the line id is not, since that id belongs to the stored line of bill
    // 8.
    EXPECT_TRUE(editor.fps1->id(1, 0).isEmpty());
    EXPECT_NE(editor.txtBillNo->text(), QStringLiteral("RK2405130006"));
    EXPECT_TRUE(editor.Toolbar1->byKey(QStringLiteral("Red"))->isChecked());
    // The copy is red like bill 8, but as a new bill it may still change direction.
    EXPECT_TRUE(enabled(editor, "Red"));
    // Position 11 is the first of the browse buttons, which a new bill does not show.
    EXPECT_FALSE(editor.Toolbar1->at(11)->isVisible());
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    dir.mkpath(QStringLiteral("."));
    QCoreApplication::processEvents();   // the tool bar lays out its hidden buttons on the next pass
    EXPECT_TRUE(editor.grab().save(dir.filePath(QStringLiteral("frmMainBill-red-copy.png"))));

    // The copy counts as changed, so New asks first; No drops it and an empty bill that is not red
    // takes its place.
    prompts.answer(ui::Answer::No);
    editor.Toolbar1_ButtonClick(QStringLiteral("New"));
    EXPECT_FALSE(editor.isChanged());
    EXPECT_FALSE(editor.isRed());
    EXPECT_FALSE(editor.ImgRed->isVisible());
    EXPECT_TRUE(editor.fps1->text(1, Code).isEmpty());
    editor.close();
}

TEST_F(BillEditorCommandsTest, OptionsPersistPerKindAndTheJournalIsRefreshedOnClosing)
{
    int refreshed = 0;
    {
        // This editor is closed and destroyed before the options are read back, so they come from
        // where they are stored.
        frmMainBill editor(state, fromJournal(4, {QStringLiteral("4")}));
        editor.setJournalRefresh([&] { ++refreshed; });
        showEditor(editor);
        editor.menu(QStringLiteral("MenuNewAfterSave"))->trigger();
        editor.menu(QStringLiteral("MenuBillEntry"))->trigger();
        editor.menu(QStringLiteral("MenuDefaultPrint"))->trigger();
        editor.close();
    }
    EXPECT_EQ(refreshed, 1);
    const EditorOptions in = EditorOptions::read(QStringLiteral("frmMainBill1"));
    // Each trigger flips a menu entry, and the stored number runs the other way: 0 for the checked
    // MenuNewAfterSave and 1 for the unchecked MenuBillEntry, as the next editor shows below.
    EXPECT_EQ(in.AfterSaveNew, 0);
    EXPECT_EQ(in.CopyEntry, 1);
    EXPECT_EQ(in.CopyHeader, 0);
    // The options of kind 3 stay untouched by a change made for kind 1.
    EXPECT_EQ(EditorOptions::read(QStringLiteral("frmMainBill3")).CopyEntry, 0);
    // The default passed in is 1, so getting 0 proves that the value was written.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("Print"), QStringLiteral("Print1"), QStringLiteral("1")), QStringLiteral("0"));

    frmMainBill next(state);
    EXPECT_TRUE(next.menu(QStringLiteral("MenuNewAfterSave"))->isChecked());
    EXPECT_FALSE(next.menu(QStringLiteral("MenuBillEntry"))->isChecked());
}

} // namespace
