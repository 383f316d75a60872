#include "basedata/frmItemList.h"
#include "billframe/editor/frmMainBill.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/input/ListPopup.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/TypeText.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

namespace {

// A clerk enters a whole inbound bill without the mouse: keys go to whatever has the focus,
// as they do on screen.
class BillKeyboardTest : public BillFixture {
protected:
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    static void typeText(const QString& text) { ::typeText(focused(), text); }
};

TEST_F(BillKeyboardTest, WholeBillByEnterAndCtrlS)
{
    frmMainBill editor(state);
    showEditor(editor);
    QLineEdit* supplier = editor.td[1]->lineEdit();
    QLineEdit* warehouse = editor.td[2]->lineEdit();
    ASSERT_EQ(focused(), supplier) << "a new bill starts in its first head field";

    typeText(QStringLiteral("02"));
    // On a server the list comes while the keys go on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.td[1]->isOpen(); }, 5000));
    const QTableWidget* matches = editor.td[1]->list()->table();
    EXPECT_TRUE(matches->isColumnHidden(0)) << "the list shows code and name only";
    EXPECT_EQ(matches->item(0, 1)->text(), QStringLiteral("02"));
    press(Qt::Key_Return);
    ASSERT_TRUE(editor.thdate->isAncestorOf(focused()) || focused() == editor.thdate) << "the date beside the supplier";
    EXPECT_EQ(editor.td[1]->text(), QStringLiteral("东莞恒通五金制品厂"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), warehouse);
    typeText(QStringLiteral("01"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), editor.teB[1]);
    typeText(QStringLiteral("键盘录入"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), editor.fps1->view()) << "from the last head field into the lines";
    EXPECT_EQ(editor.fps1->activeCol(), 1);

    // Name, model and unit are filled from the code and cost no key; the batch is passed over
    // on the way to the quantity.
    const QList<std::pair<QString, int>> cells = {{QStringLiteral("0101"), 6}, {QStringLiteral("100"), 7},
                                                  {QStringLiteral("0.5"), 8}};
    for (const auto& [text, next] : cells) {
        typeText(text);
        press(Qt::Key_Return);
        EXPECT_EQ(editor.fps1->activeCol(), next) << text.toStdString();
    }
    EXPECT_EQ(editor.fps1->text(1, 2), QStringLiteral("贴片电阻"));
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    db::Recordset h = db().query(QStringLiteral("SELECT fsupplyid, fstockid1, fnote FROM icstockbill WHERE finterid = ?"),
                                 {editor.billId()});
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h.row(0), (QVariantList{44, 52, QStringLiteral("键盘录入")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fqty * fprice FROM icstockbillentry WHERE finterid = ?"), {editor.billId()}).toDouble(),
              50.0);
}

// Tab and Enter go through the head as it reads: the date stands on the supplier's line, right
// of it, so it comes next; Shift+Tab goes back the same way, to the number that may be typed.
TEST_F(BillKeyboardTest, TabAndEnterGoThroughTheHeadAsItReads)
{
    setSession([](Session& s) { s.gIsUpdateBillNo = 1; });
    frmMainBill editor(state);
    showEditor(editor);
    const auto name = [&](QWidget* w) {
        return editor.thdate->isAncestorOf(w) ? QStringLiteral("thdate") : w ? w->objectName() : QStringLiteral("none");
    };
    const QList<QWidget*> order{editor.td[1]->lineEdit(), editor.thdate, editor.td[2]->lineEdit(), editor.teB[1],
                                editor.fps1->view()};
    ASSERT_EQ(focused(), order.first()) << "a new bill starts in its first head field";
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        order.first()->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            press(key);
            EXPECT_EQ(name(focused()), name(order.at(i))) << "step " << i << " by " << (key == Qt::Key_Tab ? "Tab" : "Enter");
        }
    }
    editor.teB[1]->setFocus();
    const QList<QWidget*> back{editor.td[2]->lineEdit(), editor.thdate, editor.td[1]->lineEdit(), editor.txtBillNo};
    for (QWidget* expected : back) {
        press(Qt::Key_Backtab);
        EXPECT_EQ(name(focused()), name(expected));
    }
}

// F7 in a line's code cell picks the good; the cursor then waits in that line's quantity, so a
// line costs its figures and no keys to come back to it.
TEST_F(BillKeyboardTest, AfterAPickTheCursorWaitsInThePickedLinesQuantity)
{
    frmMainBill editor(state);
    showEditor(editor);
    typeText(QStringLiteral("02"));
    press(Qt::Key_Return);
    ASSERT_TRUE(editor.thdate->isAncestorOf(focused()) || focused() == editor.thdate);
    press(Qt::Key_Return);
    typeText(QStringLiteral("01"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), editor.fps1->view());

    const QList<std::pair<qint64, QString>> lines{{13, QStringLiteral("100")}, {14, QStringLiteral("200")},
                                                  {21, QStringLiteral("300")}};
    for (int row = 1; row <= lines.size(); ++row) {
        const auto& [item, qty] = lines.at(row - 1);
        ASSERT_EQ(editor.fps1->activeRow(), row);
        ASSERT_EQ(editor.fps1->activeCol(), 1);
        prompts.onDialog(QStringLiteral("frmItemList"), [item = item](QDialog& d) {
            auto& list = static_cast<basedata::frmItemList&>(d);
            list.choose(list.rowOf(item));
            list.confirm();
            return d.result();
        });
        press(Qt::Key_F7);
        EXPECT_EQ(editor.fps1->activeRow(), row);
        EXPECT_EQ(editor.fps1->activeCol(), 6) << "数量";
        typeText(qty);
        press(Qt::Key_Return);
        typeText(QStringLiteral("0.5"));
        for (int i = 0; i < 3; ++i)   // price, amount and memo on to the next line
            press(Qt::Key_Return);
    }
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
    db::Recordset saved = db().query(
        QStringLiteral("SELECT fitemid, fqty, fPrice FROM icstockbillentry WHERE finterid = ? ORDER BY fentryid"), {editor.billId()});
    ASSERT_EQ(saved.recordCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.row(i), (QVariantList{lines.at(i).first, lines.at(i).second.toDouble(), 0.5})) << i;
}

TEST_F(BillKeyboardTest, ToolbarHasOnePreviewAndKeysForItsCommands)
{
    frmMainBill editor(state);
    int previews = 0;
    for (int position = 1; position <= 25; ++position)
        if (QAction* button = editor.Toolbar1->at(position); button && button->isVisible() && button->text() == QStringLiteral("预览"))
            ++previews;
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(editor.Toolbar1->byKey(QStringLiteral("Save"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(editor.Toolbar1->byKey(QStringLiteral("Check"))->shortcut().isEmpty());
}

// A return is typed by keys: Ctrl+R turns the bill to 退货 and Ctrl+B back, from the head and
// from the lines, the cursor staying where it was; the pair stands in 编辑 as well.
TEST_F(BillKeyboardTest, AReturnIsTurnedOnAndOffByKeys)
{
    frmMainBill editor(state);
    showEditor(editor);
    QAction* red = editor.Toolbar1->byKey(QStringLiteral("Red"));
    QAction* blue = editor.Toolbar1->byKey(QStringLiteral("Blue"));
    EXPECT_EQ(red->text(), QStringLiteral("退货"));
    for (QWidget* at : {static_cast<QWidget*>(editor.td[1]->lineEdit()), static_cast<QWidget*>(editor.fps1->view())}) {
        at->setFocus();
        ASSERT_EQ(focused(), at);
        press(Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(editor.isRed());
        EXPECT_TRUE(red->isChecked());
        EXPECT_TRUE(editor.ImgRed->isVisible());
        EXPECT_EQ(focused(), at) << at->objectName().toStdString();
        press(Qt::Key_B, Qt::ControlModifier);
        EXPECT_FALSE(editor.isRed());
        EXPECT_TRUE(blue->isChecked());
        EXPECT_EQ(focused(), at) << at->objectName().toStdString();
    }
    const QList<QAction*> edit = editor.menu(QStringLiteral("MenuEdit"))->menu()->actions();
    EXPECT_TRUE(edit.contains(red) && edit.contains(blue)) << "编辑 holds 退货 and 采购";
    // A click on the button leaves the cursor in the bill as well.
    editor.fps1->setFocus();
    red->trigger();
    EXPECT_EQ(focused(), editor.fps1->view());
}

// 保存后新增 changes only when the clerk goes to it: Alt+E opens 编辑 on it, and a stray Enter
// there leaves it as it was. Gone to with the arrows, Enter ticks it, and the status bar says so.
TEST_F(BillKeyboardTest, ASaveSettingChangesOnlyWhenGoneTo)
{
    frmMainBill editor(state);
    showEditor(editor);
    QAction* newAfterSave = editor.menu(QStringLiteral("MenuNewAfterSave"));
    QMenu* edit = editor.menu(QStringLiteral("MenuEdit"))->menu();
    ASSERT_EQ(focused(), editor.td[1]->lineEdit());
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 5000));
    EXPECT_EQ(edit->activeAction(), newAfterSave) << "the first entry that can be chosen";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(newAfterSave->isChecked());
    EXPECT_EQ(editor.AfterSaveNew, 1);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Up);
    ASSERT_EQ(edit->activeAction(), newAfterSave);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(newAfterSave->isChecked());
    EXPECT_EQ(editor.AfterSaveNew, 0);
    EXPECT_EQ(editor.stb1->panelText(1), QStringLiteral("“保存后新增”已勾选。"));
}

// After a save the status bar names the bill saved and says what the window now shows: the
// saved bill, or a new one when 保存后新增 is ticked. F9 on that new bill says where the saved
// one went.
TEST_F(BillKeyboardTest, TheStatusBarSaysWhatASaveLeftOnScreen)
{
    for (const bool newAfterSave : {false, true}) {
        SCOPED_TRACE(newAfterSave);
        prompts.clear();
        frmMainBill editor(state);
        if (newAfterSave)
            editor.menu(QStringLiteral("MenuNewAfterSave"))->trigger();
        typeBill(editor);
        const QString number = editor.txtBillNo->text();
        press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(prompts.messages(), QStringList{QStringLiteral("数据保存成功！")});
        const QString status = editor.stb1->panelText(1);
        EXPECT_TRUE(status.contains(QStringLiteral("采购入库单 ") + number + QStringLiteral(" 已保存"))) << status.toStdString();
        EXPECT_EQ(status.contains(QStringLiteral("窗口中是一张新单据")), newAfterSave) << status.toStdString();
        EXPECT_EQ(editor.windowTitle(), newAfterSave ? QStringLiteral("新增采购入库单") : QStringLiteral("修改采购入库单"));
        prompts.clear();
        press(Qt::Key_F9);
        if (newAfterSave) {
            ASSERT_EQ(prompts.messages().size(), 1);
            EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("请先保存单据!")));
            EXPECT_TRUE(prompts.messages().first().contains(number)) << prompts.messages().first().toStdString();
        }
    }
}

// A day typed alone into the bill's date is that day of the month the date showed: "01" is
// the 1st, never the year 1.
TEST_F(BillKeyboardTest, ADayTypedAloneIsADayOfTheMonthShown)
{
    frmMainBill editor(state);
    showEditor(editor);
    editor.thdate->setDate(QDate(2026, 12, 18));
    editor.thdate->setFocus(Qt::TabFocusReason);
    typeText(QStringLiteral("01"));
    press(Qt::Key_Return);
    EXPECT_EQ(editor.thdate->date(), QDate(2026, 12, 1));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(focused(), editor.td[2]->lineEdit()) << "on to 仓库";
}

} // namespace
