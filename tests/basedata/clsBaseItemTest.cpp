/*
 * Works the item list and the item editor as a user would, by keys, buttons and typed text. Tests
 * that go through ShowItems register a handler first, because the list window is dealt with inside
 * that call: the handler picks, cancels or edits, and the outcome is then read from the
 * clsBaseItem's result fields or from the database. The other tests construct the windows directly
 * to check moving by Enter and column widths and to save pictures. Goods are class 3 and suppliers
 * class 2 throughout.
 */
#include "basedata/clsBaseItem.h"
#include "basedata/frmItemEdit.h"
#include "basedata/frmItemList.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using basedata::frmItemList;

namespace {

// The administrator logged in: on a server, as a clerk's program logs in.
class basedataClsBaseItem : public testing_support::LoggedInFixture {
protected:

    // Calls ShowItems with the right caller code and sorted by code. The result is true for a
    // cancelled pick as well, so a test tells a pick from a cancel by ItemId, which a cancel
    // leaves empty.
    bool show(clsBaseItem& items, int classId, int mode, int multi = 0, const QString& filter = {})
    {
        return items.ShowItems(classId, QStringLiteral("fNumber"), filter, session().connection, mode,
                               QLatin1String(clsBaseItem::CallerCode), multi, QString());
    }

    // Handles the next list window with `act`, then returns its result.
    void onList(std::function<void(frmItemList&)> act)
    {
        // `act` is captured by copy because it runs later, when the window opens and onList has
        // long returned. The cast relies on the dialog's name, so only a frmItemList may carry it.
        prompts.onDialog(QStringLiteral("frmItemList"), [act](QDialog& dialog) {
            act(static_cast<frmItemList&>(dialog));
            return dialog.result();
        });
    }

    // Triggers the button's action directly. The key must exist on the tool bar, as the result of
    // byKey is used unchecked.
    static void press(frmItemList& list, const char* key) { list.toolBar()->byKey(QLatin1String(key))->trigger(); }

    QList<QPair<qint64, double>> pickList(int userId)
    {
        QList<QPair<qint64, double>> rows;
        // Sorted by fEntryId, so the result shows the order in which the goods were put on the
        // list as well as their quantities.
        const db::Recordset rs = db().query(
            QStringLiteral("SELECT fitemid, fqty FROM tblItemInput WHERE fuserid = ? ORDER BY fEntryId"), {userId});
        for (const QVariantList& row : rs.rows())
            rows << qMakePair(row.at(0).toLongLong(), row.at(1).toDouble());
        return rows;
    }
};

TEST_F(basedataClsBaseItem, WrongCallerCodeShowsNothingAndKeepsTheResults)
{
    clsBaseItem items;
    // A value set beforehand tells results left alone from results cleared: a cancelled pick
    // empties them, a wrong caller code must not.
    items.ItemNumber = QStringLiteral("old");
    EXPECT_FALSE(items.ShowItems(3, QStringLiteral("fNumber"), QString(), session().connection, 1,
                                 QStringLiteral("wrong"), 0, QString()));
    EXPECT_EQ(items.ItemNumber, QStringLiteral("old"));
    // An empty log shows that no window or message came up either.
    EXPECT_TRUE(prompts.log().isEmpty());
}

TEST_F(basedataClsBaseItem, SinglePickReportsTheItemAndACancelledPickLeavesNothing)
{
    clsBaseItem items;
    onList([](frmItemList& list) {
        // rowOf turns an item's id into its row, so the test does not depend on where the item
        // stands in the list.
        list.list()->setCurrentRow(list.rowOf(44));
        list.confirm();
    });
    EXPECT_TRUE(show(items, 2, clsBaseItem::PickMode));
    EXPECT_EQ(items.ItemId, QStringLiteral("44"));
    EXPECT_EQ(items.ItemNumber, QStringLiteral("02"));
    EXPECT_EQ(items.ItemName, QStringLiteral("东莞恒通五金制品厂"));

    // The same object is used again after a successful pick, so a result left over from supplier
    // 44 would be noticed.
    onList([](frmItemList& list) { press(list, "cancel"); });
    EXPECT_TRUE(show(items, 2, clsBaseItem::PickMode));
    EXPECT_EQ(items.ItemId, QString());
    EXPECT_EQ(items.ItemNumber, QString());
    EXPECT_EQ(items.ItemName, QString());
}

// The picker is worked by arrows and Enter: it opens on the list, Down steps, Enter picks;
// Down in the search text goes to the list and Up from the first row comes back.
TEST_F(basedataClsBaseItem, PickByArrowsAndEnter)
{
    clsBaseItem items;
    QString second;
    // `second` can be captured by reference since the handler runs within show(), while the
    // variable still exists.
    onList([&second](frmItemList& list) {
        second = list.list()->text(2, 1);   // the code of the second row
        list.show();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        QWidget* view = list.list()->view();
        ASSERT_EQ(QApplication::focusWidget(), view);
        // The list opens on its first row, so Up leaves it for the search box. Down then returns
        // to the list, a second Down moves to the second row and Return picks it, the code read
        // into `second` above.
        QTest::keyClick(view, Qt::Key_Up);
        QWidget* search = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(search));
        QTest::keyClick(search, Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    });
    EXPECT_TRUE(show(items, 2, clsBaseItem::PickMode));
    // Without this, a handler that stopped early would leave both texts empty, and the comparison
    // below would pass.
    EXPECT_FALSE(items.ItemNumber.isEmpty());
    EXPECT_EQ(items.ItemNumber, second);

    onList([](frmItemList& list) { QTest::keyClick(list.list()->view(), Qt::Key_Escape); });
    EXPECT_TRUE(show(items, 2, clsBaseItem::PickMode));
    EXPECT_EQ(items.ItemNumber, QString());
}

TEST_F(basedataClsBaseItem, PickOffersOnlyUnlockedItemsMatchingTheTypedText)
{
    db().execute(QStringLiteral("UPDATE tblItem SET fislock = 1 WHERE fitemid = 14"));
    clsBaseItem items;
    // Starting values that fail the checks below if the handler never runs.
    int listed = -1;
    bool lockedListed = true;
    onList([&](frmItemList& list) {
        // Row 0 is the heading, so it is taken off the count; for the same reason a listed item's
        // rowOf is above 0.
        listed = list.list()->rowCount() - 1;
        lockedListed = list.rowOf(14) > 0;
        press(list, "cancel");
    });
    // The typed text has spaces at its ends and must still find the codes containing 010: seven
    // goods, with the locked item 14 left out.
    show(items, 3, clsBaseItem::PickMode, 0, QStringLiteral(" 010 "));
    EXPECT_EQ(listed, 7);
    EXPECT_FALSE(lockedListed);
}

TEST_F(basedataClsBaseItem, MultiPickLeavesExactlyTheChosenGoodsInEntryOrder)
{
    // One old row for user 1, which the new pick must replace, and one for user 2, which it must
    // not touch.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 20, 9), (2, 21, 4)"));
    clsBaseItem items;
    onList([](frmItemList& list) {
        list.choose(list.rowOf(30));
        list.choose(list.rowOf(14));
        list.choose(list.rowOf(30));                   // chosen once only
        list.choose(list.rowOf(22));
        // Sets the quantity of the second chosen item, 14, to 12; the others keep the 1 they were
        // chosen with.
        list.chosenGrid()->setText(2, 3, QStringLiteral("12"));
        press(list, "ok");
    });
    EXPECT_TRUE(show(items, 3, clsBaseItem::PickMode, 1));
    // With several goods picked there is no single id to report: -1 stands in its place and the
    // goods are read from tblItemInput.
    EXPECT_EQ(items.ItemId, QStringLiteral("-1"));
    // Chosen as 30, 14, 30 again and 22, the list holds 30, 14 and 22 in that order. The old row
    // of item 20 is gone.
    EXPECT_EQ(pickList(1), (QList<QPair<qint64, double>>{{30, 1}, {14, 12}, {22, 1}}));
    EXPECT_EQ(pickList(2), (QList<QPair<qint64, double>>{{21, 4}})) << "another user's rows stay";
}

TEST_F(basedataClsBaseItem, CancelledMultiPickLeavesThePickListAlone)
{
    // A row from an earlier pick, which must survive the cancel though item 30 was already chosen
    // in the window.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 20, 9)"));
    clsBaseItem items;
    onList([](frmItemList& list) {
        list.choose(list.rowOf(30));
        press(list, "cancel");
    });
    show(items, 3, clsBaseItem::PickMode, 1);
    EXPECT_EQ(items.ItemId, QString());
    EXPECT_EQ(pickList(1), (QList<QPair<qint64, double>>{{20, 9}}));
}

TEST_F(basedataClsBaseItem, MaintainAddsThroughTheEditorAndRefusesDeletingABilledItem)
{
    clsBaseItem items;
    onList([this](frmItemList& list) {
        // Registered inside the list's handler, before "add" is pressed, because the editor opens
        // during that press.
        prompts.onDialog(QStringLiteral("frmItemEdit"), [this](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("fnumber"))->setText(QStringLiteral("0101"));
            dialog.findChild<QLineEdit*>(QStringLiteral("fname"))->setText(QStringLiteral("新电阻"));
            dialog.findChild<QLineEdit*>(QStringLiteral("fMinQty"))->setText(QStringLiteral("5"));
            dialog.findChild<QPushButton*>(QStringLiteral("save"))->click();   // duplicate code: stays open
            EXPECT_EQ(prompts.lastMessage(), QStringLiteral("代码“0101”已经存在！"));
            // The same window goes on with a free code. Only the code is typed again, so the
            // stored minimum quantity of 5, checked at the end, shows that the refused save kept
            // the other boxes.
            dialog.findChild<QLineEdit*>(QStringLiteral("fnumber"))->setText(QStringLiteral("0199"));
            dialog.findChild<QPushButton*>(QStringLiteral("save"))->click();
            return dialog.result();
        });
        press(list, "add");
        // The new item must be listed at once, without the list being opened again.
        EXPECT_GT(list.rowOf(db().scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '0199'")).toLongLong()), 0);

        // Answers the question asked before deleting, so that the refusal comes from the item's
        // use in bills and not from a declined prompt.
        prompts.answer(ui::Answer::Yes);
        list.list()->setCurrentRow(list.rowOf(13));
        press(list, "delete");
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("“贴片电阻”已被单据使用，不能删除！"));
        EXPECT_GT(list.rowOf(13), 0);
        press(list, "close");
    });
    EXPECT_TRUE(show(items, 3, clsBaseItem::MaintainMode));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fMinQty FROM icitem WHERE fnumber = '0199'")).toDouble(), 5);
    // Closing the list in maintain mode reports no picked item.
    EXPECT_EQ(items.ItemId, QString());
}

// Enter in the code goes on to the name instead of saving a half-filled entry; Enter in the
// last box saves.
TEST_F(basedataClsBaseItem, EnterMovesThroughTheAddWindowAndSavesFromItsLastBox)
{
    basedata::ItemStore store(program(), *basedata::ItemClass::load(program(), 2));
    basedata::frmItemEdit editor(store, basedata::ItemRecord{}, nullptr);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto* code = editor.findChild<QLineEdit*>(QStringLiteral("fnumber"));
    auto* name = editor.findChild<QLineEdit*>(QStringLiteral("fname"));
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("0999"));
    QTest::keyClick(code, Qt::Key_Return);
    // No message means that Enter did not try to save an entry that still lacks its name.
    EXPECT_TRUE(prompts.messages().isEmpty());
    ASSERT_EQ(QApplication::focusWidget(), name);
    typeText(name, QStringLiteral("键盘供应商"));
    // Presses Enter in whichever box has the focus until the window closes. The limit of 20 ends
    // the loop if Enter gets stuck; the result checked next then fails.
    for (int i = 0; i < 20 && editor.isVisible(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fname FROM tblItem WHERE fnumber = '0999' AND fitemclassid = 2")).toString(),
              QStringLiteral("键盘供应商"));
}

// Every shown column of the list is as wide as its texts, heading included, and not much wider.
void expectColumnsFitTheirTexts(ui::FlexGrid* list)
{
    const QFontMetrics metrics(list->view()->font());
    for (int col = 1; col < list->columnCount(); ++col) {
        // The heading is measured with the header's own font and the cells below with the view's,
        // since the two may differ.
        int widest = list->view()->horizontalHeader()->fontMetrics().horizontalAdvance(list->text(0, col));
        for (int row = 1; row < list->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(list->displayText(row, col)));
        // A column may be from 0 to 19 pixels wider than its widest text: with a text of 60,
        // widths of 60 to 79 pass. Less would cut the text, more would waste room.
        EXPECT_GE(list->view()->columnWidth(col), widest) << list->text(0, col).toStdString();
        EXPECT_LT(list->view()->columnWidth(col), widest + 20) << list->text(0, col).toStdString();
    }
}

// The goods picker opens with every column as wide as its texts: no code column far wider
// than its codes, no model cut; a search keeps those widths.
TEST_F(basedataClsBaseItem, GoodsPickerColumnsFitTheirTextsWhenFirstShown)
{
    frmItemList pick(program(), *basedata::ItemClass::load(program(), 3), frmItemList::Use::PickMany, QStringLiteral("fNumber"),
                     QString());
    pick.show();
    ui::FlexGrid* list = pick.list();
    expectColumnsFitTheirTexts(list);
    // Zero means not found, as the search starts at column 1.
    int codeCol = 0;
    for (int col = 1; col < list->columnCount(); ++col)
        if (list->text(0, col) == QStringLiteral("代码"))
            codeCol = col;
    ASSERT_NE(codeCol, 0);
    const int codeWidth = list->view()->columnWidth(codeCol);
    pick.search(QStringLiteral("fNumber"), QStringLiteral("02"));
    // The search must have found something, or the unchanged width would prove little.
    ASSERT_GT(list->rowCount(), 1);
    EXPECT_EQ(list->view()->columnWidth(codeCol), codeWidth);
}

// A list first shown empty (a new set's suppliers, a search that found nothing) is sized to
// its headings; the items that come later are not cut to them.
TEST_F(basedataClsBaseItem, ItemsShownInAListThatOpenedEmptyAreNotCut)
{
    frmItemList list(program(), *basedata::ItemClass::load(program(), 3), frmItemList::Use::Maintain, QStringLiteral("fNumber"),
                     QStringLiteral("没有这个代码"));
    list.show();
    // Only the heading row is there, so the columns were first sized without any item.
    ASSERT_EQ(list.list()->rowCount(), 1);
    list.search(QStringLiteral("fNumber"), QString());
    ASSERT_GT(list.list()->rowCount(), 2);
    // Lets pending events run before the widths are measured.
    QCoreApplication::processEvents();
    expectColumnsFitTheirTexts(list.list());
}

TEST_F(basedataClsBaseItem, GoodsListScreenshot)
{
    basedata::frmItemList list(program(), *basedata::ItemClass::load(program(), 3), frmItemList::Use::Maintain,
                               QStringLiteral("fNumber"), QString());
    list.show();
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots")).absolutePath();
    // Created first because saving a picture does not make missing folders.
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/basedata_goods_list.png");
    ASSERT_TRUE(list.grab().save(file));

    frmItemList pick(program(), *basedata::ItemClass::load(program(), 3), frmItemList::Use::PickMany,
                     QStringLiteral("fNumber"), QString());
    // Two goods are chosen before the window is shown, so that the picture has rows in the grid of
    // chosen goods.
    pick.choose(pick.rowOf(17));
    pick.choose(pick.rowOf(20));
    pick.show();
    ASSERT_TRUE(pick.grab().save(folder + QStringLiteral("/basedata_goods_pick.png")));
}

} // namespace
