/*
 * Drives the bill editor window with simulated keys and compares what the window shows with what
 * the database holds. A typical test builds an editor on the fixture's module state, shows it so
 * that focus can move, types a supplier and lines, saves, and reads back the prompts, the mode,
 * the changed flag and the stored rows. The prompts object logs messages and gives prepared
 * answers, so an answer has to be set before the step that asks. Expected ids and bill numbers
 * depend on the fixture's account set: good 0101 is item 13, supplier 02 is id 44, and the number
 * proposed today ends in 0010.
 */
#include "basedata/frmItemList.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "billframe/editor/frmMainBill.h"
#include "platform/settings/SettingsStore.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "common/mdlMain.h"
#include "tests/billframe/BillFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

class BillEditorWindowTest : public BillFixture {
protected:
    // Return ends the cell's edit, so a caller can read what the entry filled in. The ASSERT
    // leaves this helper but not the calling test: after a refused cell the test runs on with the
    // failure recorded.
    void typeInto(frmMainBill& editor, int row, int col, const QString& text)
    {
        ASSERT_TRUE(editor.fps1->setActiveCell(row, col));
        QTest::keyClicks(editor.fps1->view(), text);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    }
    // Supplier 02 and one line: five of good 0101.
    void typeOneLineBill(frmMainBill& editor)
    {
        editor.td[1]->lineEdit()->setFocus();
        QTest::keyClicks(editor.td[1]->lineEdit(), QStringLiteral("02"));
        typeInto(editor, 1, 1, QStringLiteral("0101"));
        // No price is typed; the tests that save this bill rely on a line without one being
        // accepted.
        typeInto(editor, 1, 6, QStringLiteral("5"));
    }
    void show(frmMainBill& editor)
    {
        editor.resize(1100, 700);
        editor.show();
        editor.activateWindow();
        // Qt moves keyboard focus only inside the active window, and the supplier box resolves its
        // code when focus leaves it, so typing must not begin earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    }
    void saveScreenshot(QWidget& window, const QString& name)
    {
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
        // Creates the screenshots folder itself; mkpath also succeeds when the folder is already
        // there.
        dir.mkpath(QStringLiteral("."));
        EXPECT_TRUE(window.grab().save(dir.filePath(name)));
    }
};

TEST_F(BillEditorWindowTest, TypedBillIsSavedWithItsLinesAndStock)
{
    // Read before the editor exists, so that the difference found later comes from this bill
    // alone.
    const QMap<qint64, StockPosting::Level> before = StockPosting::current(db());
    frmMainBill editor(state);
    show(editor);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增采购入库单"));
    // The number follows the computer's date, not the session's period of May 2024: on 3 June 2025
    // it would be RK2506030010.
    const QString proposed = QStringLiteral("RK") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("0010");
    EXPECT_EQ(editor.txtBillNo->text(), proposed);
    EXPECT_TRUE(editor.txtBillNo->isReadOnly());
    EXPECT_EQ(editor.txtBiller->text(), QStringLiteral("管理员"));

    ui::SearchCombo* supplier = editor.td[1];
    supplier->lineEdit()->setFocus();
    QTest::keyClicks(supplier->lineEdit(), QStringLiteral("02"));
    // Leaving the box is what turns the typed code 02 into the supplier's name, so the text is
    // checked after the focus has moved.
    editor.fps1->setFocus();
    EXPECT_EQ(supplier->text(), QStringLiteral("东莞恒通五金制品厂"));

    typeInto(editor, 1, 1, QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电阻"));
    typeInto(editor, 1, 6, QStringLiteral("100"));
    typeInto(editor, 1, 7, QStringLiteral("0.5"));
    typeInto(editor, 2, 1, QStringLiteral("0201"));
    typeInto(editor, 2, 6, QStringLiteral("20"));
    typeInto(editor, 2, 7, QStringLiteral("1.25"));
    EXPECT_EQ(editor.fps1->number(1, 8), 50);
    // fps2 holds the totals of the lines in its row 1: 100 + 20 = 120 in the quantity column.
    EXPECT_EQ(editor.fps2->number(1, 6), 120);
    EXPECT_TRUE(editor.isChanged());
    saveScreenshot(editor, QStringLiteral("frmMainBill-in.png"));

    editor.Toolbar1->byKey(QStringLiteral("Save"))->trigger();
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_EQ(prompts.statusLog().last(), QStringLiteral("就绪：采购入库单 %1 已保存，仍在窗口中。").arg(editor.txtBillNo->text()));
    EXPECT_TRUE(editor.saveSucceeded());
    EXPECT_FALSE(editor.isChanged());
    // The first save turns the new bill into an existing one in the same window; the save further
    // down therefore updates it and reports a different message.
    EXPECT_EQ(editor.mode(), EditorOpening::Modify);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("修改采购入库单"));
    EXPECT_FALSE(editor.Toolbar1->byKey(QStringLiteral("Red"))->isEnabled());

    db::Recordset h = db().query(QStringLiteral("SELECT * FROM icstockbill WHERE finterid = ?"), {editor.billId()});
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.text(QStringLiteral("fbillno")), editor.txtBillNo->text());
    EXPECT_EQ(h.integer(QStringLiteral("fsupplyid")), 44);
    // Sorting by forderid gives the rows in the order they were typed, which the two row checks
    // depend on.
    db::Recordset lines = db().query(QStringLiteral("SELECT fitemid, fqty, fPrice, famount FROM icstockbillentry "
                                                    "WHERE finterid = ? ORDER BY forderid"), {editor.billId()});
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.row(0), (QVariantList{13, 100.0, 0.5, 50.0}));
    EXPECT_EQ(lines.row(1), (QVariantList{21, 20.0, 1.25, 25.0}));
    const QMap<qint64, StockPosting::Level> after = StockPosting::current(db());
    // The comparison is with the earlier level and not a fixed figure, so stock already in the
    // account set does not matter.
    EXPECT_EQ(after.value(13).qty, before.value(13).qty + 100);
    EXPECT_EQ(after.value(21).qty, before.value(21).qty + 20);

    // Saving again without reloading rewrites the same bill and keeps its line ids.
    typeInto(editor, 2, 6, QStringLiteral("30"));
    editor.MenuSave_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("数据修改成功！"));
    // The inner query sorts because group_concat promises no order of its own.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(fentryid) FROM (SELECT fentryid FROM icstockbillentry "
                                         "WHERE finterid = ? ORDER BY fentryid) AS lines"),
                          {editor.billId()}).toString(), QStringLiteral("1,2"));
    // The second save has to replace the first posting. If 30 were added on top of the 20 already
    // posted, item 21 would stand 50 above its old level while the bills rebuild to 30.
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

// A saved bill whose supplier is picked (F7, and the window closed at once) or chosen again (the
// code in the box, then the box left, as the list leaves it) or whose date is changed is a
// changed bill: closing asks before the change is lost, and No closes without storing it.
TEST_F(BillEditorWindowTest, AHeadChosenOrRedatedIsAChangeClosingAsksAbout)
{
    // One way of changing the head; what names the case in failure messages, and make is run on a
    // freshly saved bill.
    struct Change {
        const char* what;
        std::function<void(frmMainBill&)> make;
    };
    const QList<Change> changes = {
        {"supplier picked", [this](frmMainBill& editor) {
             editor.td[1]->lineEdit()->setFocus();
             editor.td[1]->lineEdit()->clear();   // the picker lists what the box holds
             // Has to be registered before F7 is pressed, as the dialog is answered while that key
             // press is still being handled.
             prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& d) {
                 auto& list = static_cast<basedata::frmItemList&>(d);
                 list.list()->setCurrentRow(list.rowOf(45));
                 list.confirm();
                 return d.result();
             });
             QTest::keyClick(editor.td[1]->lineEdit(), Qt::Key_F7);
             // The box still shows the code, not the name, because focus has not left it. That is
             // the state in which the window gets closed in this case.
             EXPECT_EQ(editor.td[1]->text(), QStringLiteral("03"));
         }},
        {"supplier chosen", [](frmMainBill& editor) {
             editor.td[1]->lineEdit()->setFocus();
             editor.td[1]->setText(QStringLiteral("03"));
             // Moving to the grid resolves the code, so here the box shows the supplier's name
             // when the window is closed, unlike in the picked case.
             editor.fps1->setFocus();
             EXPECT_EQ(editor.td[1]->text(), QStringLiteral("宁波甬兴包装材料有限公司"));
         }},
        {"date changed", [](frmMainBill& editor) { editor.thdate->setDate(editor.thdate->date().addDays(-1)); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        frmMainBill editor(state);
        show(editor);
        typeOneLineBill(editor);
        editor.MenuSave_Click();
        ASSERT_TRUE(editor.saveSucceeded());
        // The bill must start out unchanged, or the check after the change would prove nothing.
        ASSERT_FALSE(editor.isChanged());
        // Queries by bill id on each call, so the same lambda gives the head before the change and
        // after the closing.
        const auto storedHead = [&] {
            return db().query(QStringLiteral("SELECT fsupplyid, fdate FROM icstockbill WHERE finterid = ?"), {editor.billId()}).row(0);
        };
        const QVariantList stored = storedHead();

        change.make(editor);
        EXPECT_TRUE(editor.isChanged());
        // Drops the message of the save, leaving the question asked on closing as the one message
        // to compare.
        prompts.clear();
        prompts.answer(ui::Answer::No);
        editor.close();
        EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("单据已经改变，是否保存？")});
        EXPECT_EQ(storedHead(), stored);
    }
}

TEST_F(BillEditorWindowTest, RefusedSaveShowsTheMessageAndKeepsTheBill)
{
    frmMainBill editor(state);
    show(editor);
    typeInto(editor, 1, 1, QStringLiteral("0101"));
    typeInto(editor, 1, 6, QStringLiteral("5"));
    editor.MenuSave_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("供应商不能为空")});
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(editor.isChanged());   // nothing was stored, so closing must still ask
    EXPECT_EQ(editor.mode(), EditorOpening::New);
    // The refusal also puts the cursor in the box that has to be filled.
    EXPECT_EQ(editor.focusWidget(), editor.td[1]->lineEdit());

    prompts.clear();
    // The supplier is still missing, yet the message expected next names the empty quantity:
    // required cells in the lines are checked before the supplier, and the save stops at the first
    // fault with a single message.
    editor.fps1->setText(1, 6, QString());
    editor.MenuSave_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("第1行第6列不能为空！")});
    EXPECT_EQ(editor.fps1->activeRow(), 1);
    EXPECT_EQ(editor.fps1->activeCol(), 6);
}

TEST_F(BillEditorWindowTest, ASaveThatCannotOpenTheAccountSetSaysSoAndKeepsTheBill)
{
    // The test moves the account set's file away, which makes sense only where the set is a file.
    PELVAN_FILE_SET_ONLY();
    frmMainBill editor(state);
    show(editor);
    typeOneLineBill(editor);
    const qint64 bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong();
    const QString away = setPath() + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(setPath(), away));
    editor.MenuSave_Click();
    // Put back before anything is checked: a failed ASSERT returns at once and would leave the set
    // missing, and the later queries need it.
    ASSERT_TRUE(QFile::rename(away, setPath()));
    ASSERT_EQ(prompts.messages().size(), 1);
    // Compares just the beginning, with the path filled in, since the message goes on after it.
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("账套文件“%1”已不在登录时的位置").arg(setPath())))
        << prompts.lastMessage().toStdString();
    EXPECT_FALSE(editor.saveSucceeded());
    EXPECT_TRUE(editor.isChanged());
    EXPECT_EQ(editor.mode(), EditorOpening::New);
    EXPECT_EQ(editor.fps1->text(1, 1), QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->number(1, 6), 5);

    // The bill on screen saves once the set is back.
    prompts.clear();
    editor.MenuSave_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    // Exactly one bill more shows that the failed attempt left nothing behind and the second
    // stored the bill once.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toLongLong(), bills + 1);
}

// The number shown is only proposed: when another program has meanwhile stored the numbers
// after it, the save passes over them and the box shows the number stored.
TEST_F(BillEditorWindowTest, TheSavePassesOverNumbersAnotherProgramStoredMeanwhile)
{
    const QString today = QStringLiteral("RK") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    frmMainBill editor(state);
    show(editor);
    ASSERT_EQ(editor.txtBillNo->text(), QString(today + QStringLiteral("0010")));
    typeOneLineBill(editor);
    {
        // Lives in its own block, so the saver and this reference to the second connection are
        // gone before the editor saves.
        const db::ConnectionPtr other = openAnother();
        BillSaver saver(*other, BillLayout::read(*other, 1));
        SaveContext typed = context();
        // Makes the saver take numberText as given instead of drawing a number, which is how 0011
        // gets occupied.
        typed.typedNumbers = true;
        BillData typedBill = bill({{13, 1, 1}});
        // bill() dates its bill 14 May 2024; this one needs today's date to go with today's
        // number.
        typedBill.date = QDate::currentDate();
        typedBill.numberText = today + QStringLiteral("0011");
        ASSERT_TRUE(saver.insertBill(typedBill, typed).saved());
    }
    editor.MenuSave_Click();
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    // The save does not return to the proposed 0010: with 0011 stored by the other connection it
    // takes 0012, and the next editor proposes 0013.
    EXPECT_EQ(editor.txtBillNo->text(), QString(today + QStringLiteral("0012")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {editor.billId()}).toString(),
              QString(today + QStringLiteral("0012")));
    frmMainBill next(state);
    EXPECT_EQ(next.txtBillNo->text(), QString(today + QStringLiteral("0013")));
}

// A space typed after the number is not part of it: the bill stores the number without it, and
// the next number drawn passes over it.
TEST_F(BillEditorWindowTest, ASpaceTypedAfterTheNumberIsNotStored)
{
    const QString today = QStringLiteral("RK") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString number = today + QStringLiteral("0011");
    // Set before the editor is built, because the option that makes the number box editable is
    // read at opening.
    setSession([](Session& s) { s.gIsUpdateBillNo = 1; });
    frmMainBill editor(state);
    show(editor);
    editor.txtBillNo->setFocus();
    // Selects the proposed number so that the typing replaces it rather than adding to it.
    editor.txtBillNo->selectAll();
    QTest::keyClicks(editor.txtBillNo, number + QStringLiteral(" "));
    // Confirms that the box really holds the trailing space; if the box itself refused it, the
    // save would have nothing to strip.
    ASSERT_EQ(editor.txtBillNo->text(), QString(number + QStringLiteral(" ")));
    typeOneLineBill(editor);
    editor.MenuSave_Click();
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    EXPECT_EQ(storedBillNo(editor.billId()), number);
    EXPECT_EQ(editor.txtBillNo->text(), number);

    setSession([](Session& s) { s.gIsUpdateBillNo = 0; });
    frmMainBill next(state);
    EXPECT_EQ(next.txtBillNo->text(), QString(today + QStringLiteral("0012")));
}

TEST_F(BillEditorWindowTest, OptionsAndSettingsAreReadAtOpening)
{
    settings::SettingsStore::saveSetting(QStringLiteral("frmMainBill1"), QStringLiteral("frmMainBill1"),
                                         QStringLiteral("CopyHeader"), QStringLiteral("1"));
    setSession([](Session& s) { s.gIsUpdateBillNo = 1; });
    frmMainBill editor(state);
    show(editor);
    // The stored 1 means off: CopyHeader at 1 leaves the head's menu item unchecked, while the
    // entry item, for which the test stores nothing, is checked. AfterSaveNew has the same sense,
    // 1 going with an unchecked item.
    EXPECT_FALSE(editor.menu(QStringLiteral("MenuBillHead"))->isChecked());
    EXPECT_TRUE(editor.menu(QStringLiteral("MenuBillEntry"))->isChecked());
    EXPECT_FALSE(editor.menu(QStringLiteral("MenuNewAfterSave"))->isChecked());
    EXPECT_EQ(editor.AfterSaveNew, 1);
    EXPECT_FALSE(editor.txtBillNo->isReadOnly());
    const settings::IniFile ini(mdlMain::AppProfileName());
    EXPECT_EQ(ini.read(QStringLiteral("Print"), QStringLiteral("Print1")), QStringLiteral("1"));
    EXPECT_EQ(ini.read(QStringLiteral("BillMainLockCols"), QStringLiteral("Lock1")), QStringLiteral("0"));
    // Buttons are found by position here, so adding or moving one ahead of these shifts the
    // indexes and the count.
    EXPECT_EQ(editor.Toolbar1->at(16)->text(), QStringLiteral("退货"));
    EXPECT_EQ(editor.Toolbar1->at(17)->text(), QStringLiteral("采购"));
    EXPECT_EQ(editor.Toolbar1->count(), 25);
}

} // namespace
