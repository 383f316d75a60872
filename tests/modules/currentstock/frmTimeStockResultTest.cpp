/*
 * Drives the stock query dialog and its result list through the calls and events a clerk's actions
 * would cause, then checks the grid, the database, the exported workbook and the prompts. Most
 * tests build a list in query or push-down mode, fill it either through the dialog's OK or
 * directly with `fill`, and compare item codes read back from the grid. The fixture's stock rows
 * are the shared starting point, so expected codes, row numbers and totals all derive from them.
 * Dialogs, file names and messages pass through `prompts`, whose answers must be set before the
 * call that needs them. The last test reaches the same windows through the component interface.
 */
#include "billframe/editor/PickedGoods.h"
#include "common/mdlMain.h"
#include "modules/currentstock/clsTimeStock.h"
#include "modules/currentstock/frmTimeStockFind.h"
#include "modules/currentstock/frmTimeStockResult.h"
#include "platform/component/ComponentFactory.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/modules/currentstock/TimeStockFixture.h"
#include "tests/platform/sheet/UnwritableFolder.h"
#include "tests/support/CostlessClerk.h"
#include "tests/support/InjectedFault.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

namespace {

using Col = ConditionGrid::Column;
using Mode = frmTimeStockResult::Mode;

class frmTimeStockResultTest : public TimeStockFixture {
protected:
    void SetUp() override
    {
        TimeStockFixture::SetUp();
        // The tests rely on these rows throughout. Items 13, 14, 21, 34 and 35 are listed as 0101,
        // 0102, 0201, 0401 and 0402, in grid rows 1 to 5. Item 28 has quantity 0 and so does not
        // appear in a list without conditions. The quantities add up to 1500 + 3 + 2000 + 0 + 12 +
        // 1 = 3516. Changing a row here shifts expectations in many tests.
        setStock({{13, 1500, 30}, {14, 3, 10}, {21, 2000, 60}, {28, 0, 12.5}, {34, 12, 78}, {35, 1, 3.2}});
    }
    // Picks a query field by its title, as a user would from the drop-down in the Title column.
    // The ASSERT leaves only this helper, so a caller goes on even when the title was not found.
    static void chooseField(frmTimeStockFind& find, int row, const QString& title)
    {
        const int index = int(find.fps1->cellFormat(row, Col::Title).items.indexOf(title));
        // An index of -1 means the title is not offered. Index 0 is refused as well, because the
        // first entry is not one of the fields.
        ASSERT_GT(index, 0) << title.toStdString();
        find.fps1->setComboIndex(row, Col::Title, index);
        // No drop-down is really opened here, so the signal that follows a closed list is sent by
        // hand after the index is set.
        Q_EMIT find.fps1->listClosed(row, Col::Title, index);
    }
    // Reads one column from row 1 down, skipping the header in row 0. The totals row is included,
    // which is why expected lists end in 合计 and hold one entry more than there are items.
    static QStringList codes(const frmTimeStockResult& list, int col = 1)
    {
        QStringList found;
        for (int r = 1; r < list.vsf1->rowCount(); ++r)
            found << list.vsf1->text(r, col);
        return found;
    }
    // Returns a user's pick list from the table as pairs of item id and unit id, in entry order. A
    // row stored without a unit id reads as 0, as in {40, 0}.
    QList<QPair<qint64, qint64>> pickList(int user)
    {
        QList<QPair<qint64, qint64>> rows;
        const db::Recordset rs = db().query(
            QStringLiteral("SELECT fitemid, funitid FROM tblItemInput WHERE fuserid = ? ORDER BY fEntryId"), {user});
        for (const QVariantList& r : rs.rows())
            rows << qMakePair(r.at(0).toLongLong(), r.at(1).toLongLong());
        return rows;
    }
};

TEST_F(frmTimeStockResultTest, OkListsTheStockThatMeetsTheConditionsAndRefreshRerunsThem)
{
    frmTimeStockResult list(Mode::Query);
    frmTimeStockFind& find = list.findDialog();
    EXPECT_EQ(find.windowTitle(), QStringLiteral("即时库存查询"));
    chooseField(find, 1, QStringLiteral("数量"));
    find.fps1->setText(1, Col::Operator, QStringLiteral("大于"));
    find.fps1->setText(1, Col::Value, QStringLiteral("10"));
    find.cmdXPOK_Click();
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(codes(list), (QStringList{"0101", "0201", "0401", "合计"}));
    EXPECT_EQ(list.vsf1->text(0, 1), QStringLiteral("货品代码"));

    // Lifts item 14 (0102) from 3 to 11, just past the condition of more than 10. The refresh must
    // then add it without the dialog being confirmed again.
    db().execute(QStringLiteral("UPDATE tblTimeStock SET fqty = 11 WHERE fitemid = 14"));
    list.refresh();
    EXPECT_EQ(codes(list), (QStringList{"0101", "0102", "0201", "0401", "合计"}));

    // A condition the query cannot run keeps the dialog and the list, and says why.
    find.fps1->setText(1, Col::Field, QStringLiteral("fnosuch"));
    find.cmdXPOK_Click();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("查询即时库存失败"))) << prompts.lastMessage().toStdString();
    // Four items and the totals row, the same five as before the failed query.
    EXPECT_EQ(codes(list).size(), 5);
}

// The query opens with the keyboard in its first condition, and Alt+Q runs it from there.
TEST_F(frmTimeStockResultTest, TheQueryOpensInItsFirstCondition)
{
    frmTimeStockResult list(Mode::Query);
    frmTimeStockFind& find = list.findDialog();
    find.show();
    find.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
    EXPECT_TRUE(find.fps1->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(std::pair(find.fps1->activeRow(), find.fps1->activeCol()), std::pair(1, int(Col::Title)));
    find.hide();
}

// Enter runs the query from the value of the last condition chosen, or at once while none is;
// elsewhere it goes from cell to cell as the grid leads, and Tab on to another condition.
// Quantities over 10 are those of 0101, 0201 and 0401; under 1000 too, only 0401's; with no
// condition, all but the goods out of stock.
TEST_F(frmTimeStockResultTest, EnterRunsTheQueryFromTheValueOfItsLastCondition)
{
    const struct {
        const char* name;
        int conditions;
        Col col;
        int row;
        QStringList listed;   // empty: Enter moved on and the query did not run
    } cases[] = {
        {"no condition", 0, Col::Title, 1, {"0101", "0102", "0201", "0401", "0402", "合计"}},
        {"the operator of the only one", 1, Col::Operator, 1, {}},
        {"the value of the only one", 1, Col::Value, 1, {"0101", "0201", "0401", "合计"}},
        {"the value of the first of two", 2, Col::Value, 1, {}},
        {"the value of the second of two", 2, Col::Value, 2, {"0401", "合计"}},
    };
    // Each case builds its own list and dialog, so no condition or dialog result carries over from
    // the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmTimeStockResult list(Mode::Query);
        frmTimeStockFind& find = list.findDialog();
        if (c.conditions >= 1) {
            chooseField(find, 1, QStringLiteral("数量"));
            find.fps1->setText(1, Col::Operator, QStringLiteral("大于"));
            find.fps1->setText(1, Col::Value, QStringLiteral("10"));
        }
        if (c.conditions == 2) {
            // The second condition needs its conjunction. Joined by 与, more than 10 and less than
            // 1000 leave only the 12 of 0401.
            find.fps1->setText(2, Col::Conjunction, QStringLiteral("与"));
            chooseField(find, 2, QStringLiteral("数量"));
            find.fps1->setText(2, Col::Operator, QStringLiteral("小于"));
            find.fps1->setText(2, Col::Value, QStringLiteral("1000"));
        }
        find.show();
        find.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
        ASSERT_TRUE(find.fps1->setActiveCell(c.row, c.col));
        // The key goes to whichever widget holds the focus, not to the dialog itself, so the
        // grid's own key handling is part of what is tested. That is why the window must be active
        // first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(find.result() == QDialog::Accepted, !c.listed.isEmpty());
        if (c.listed.isEmpty()) {
            EXPECT_TRUE(find.isVisible());
            // A dialog still open is not proof enough that Enter did its work. The active cell
            // must have changed too.
            EXPECT_NE(std::pair(find.fps1->activeRow(), find.fps1->activeCol()), std::pair(c.row, int(c.col)))
                << "Enter moves on";
        } else {
            EXPECT_EQ(codes(list), c.listed);
        }
        // The Enter before this accepted the dialog, so it has to be shown and activated again
        // before Tab can be tried from the same cell.
        if (c.conditions == 1 && c.col == Col::Value) {   // Tab goes on to the next condition instead
            find.show();
            find.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&find));
            ASSERT_TRUE(find.fps1->setActiveCell(1, Col::Value));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(find.fps1->activeRow(), 2);
        }
        find.hide();
    }
}

TEST_F(frmTimeStockResultTest, EveryQueryFieldIsOfferedBeyondFifty)
{
    // Adds 43 fields, numbered 9 to 51. The drop-down must then hold 52 entries: these 43 and nine
    // others, counting the first entry that `chooseField` refuses.
    for (int n = 9; n <= 51; ++n)
        db().execute(QStringLiteral("INSERT INTO tblFindInfoEntry2 (ftypeid, fEntryId, fFieldName, fTitlename, fNumType, "
                                    "fItemclassid, fNumberName) VALUES (3000, ?, 'fqty1', ?, 1, 0, 0)"),
                     {n, QStringLiteral("数量%1").arg(n)});
    frmTimeStockResult list(Mode::Query);
    frmTimeStockFind& find = list.findDialog();
    EXPECT_EQ(find.fps1->cellFormat(1, Col::Title).items.size(), 52);
    chooseField(find, 1, QStringLiteral("数量51"));
    find.fps1->setText(1, Col::Operator, QStringLiteral("小于"));
    find.fps1->setText(1, Col::Value, QStringLiteral("5"));
    find.cmdXPOK_Click();
    // Less than 5 matches 0102 with 3 and 0402 with 1. Item 28 with quantity 0 would meet the
    // condition as well, but stays out of the list.
    EXPECT_EQ(codes(list), (QStringList{"0102", "0402", "合计"}));
}

TEST_F(frmTimeStockResultTest, PushDownWritesExactlyTheSelectedItemsWithTheirUnits)
{
    // Both users start with a row of their own. User 1's item 40 must be replaced by the
    // push-down, while user 2's item 41 must survive it.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 40, 9), (2, 41, 5)"));
    frmTimeStockResult list(Mode::PushDown);
    ASSERT_TRUE(list.fill({}));
    EXPECT_TRUE(list.menu(QStringLiteral("MenuEditDown"))->isVisible());
    for (int position : {6, 7, 8})
        EXPECT_FALSE(list.Toolbar1->at(position)->isVisible()) << position;
    // Rows 2, 4 and 5 and the totals row: the totals row is never written.
    for (int row : {5, 2, 6, 4})
        list.vsf1->selectRow(row, true);
    list.MenuEditDown_Click();
    EXPECT_TRUE(list.pushedDown());
    EXPECT_EQ(list.result(), QDialog::Accepted);
    const QList<QPair<qint64, qint64>> expected = {{14, 2}, {34, 3}, {35, 3}};
    EXPECT_EQ(pickList(1), expected);
    EXPECT_EQ(pickList(2), (QList<QPair<qint64, qint64>>{{41, 0}})) << "another user's list stays";

    QList<PickedGood> goods;
    {
        // Reads the list back through the program's own connection and reader, as a check beside
        // the raw query in `pickList`.
        mdlMain::DbScope scope;
        goods = pickedgoods::read(*scope, QStringLiteral("1"));
    }
    ASSERT_EQ(goods.size(), 3);
    EXPECT_EQ(goods.at(1).number, QStringLiteral("0401"));
    // Only the item and its unit are handed down. The quantity stays 0 although 12 are in stock.
    EXPECT_EQ(goods.at(1).qty, 0);
}

TEST_F(frmTimeStockResultTest, ClicksSelectOneRowAndShiftOrCtrlAloneExtend)
{
    frmTimeStockResult list(Mode::PushDown);
    ASSERT_TRUE(list.fill({}));
    list.resize(1000, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTableView* view = list.vsf1->view();
    // Sends a real mouse click to the middle of a cell. The grid counts its header as row 0 and
    // the view's model does not, so grid row 3 is model row 2.
    const auto click = [view](int row, Qt::KeyboardModifiers keys) {
        const QRect cell = view->visualRect(view->model()->index(row - 1, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, cell.center());
    };
    click(1, {});
    click(3, Qt::ControlModifier);
    EXPECT_EQ(list.selectedItems(), (QList<qint64>{13, 21}));
    // Shift and Ctrl together do not extend the selection. Rows 1 and 3 are dropped and only row
    // 4, item 34, remains.
    click(4, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(list.selectedItems(), QList<qint64>{34});
    click(2, {});
    EXPECT_EQ(list.selectedItems(), QList<qint64>{14});
}

TEST_F(frmTimeStockResultTest, AFailedPushDownKeepsTheOldPickListAndSaysSo)
{
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 40, 9)"));
    // Makes the database refuse the insert of item 34 only. Item 14 in row 2 can still be written,
    // so the push-down can fail when part of its work is done.
    const testing_support::InjectedFault injected(db(), QStringLiteral("tblItemInput"), QStringLiteral("INSERT"),
                                                  QStringLiteral("NEW.fitemid = 34"));
    frmTimeStockResult list(Mode::PushDown);
    ASSERT_TRUE(list.fill({}));
    list.vsf1->selectRow(2, true);
    list.vsf1->selectRow(4, true);
    list.MenuEditDown_Click();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("下推失败，拣货清单保持原样"))) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(list.pushedDown());
    // The old row is back or was never removed, and item 14 has left no trace. The replacement of
    // a pick list therefore takes effect as a whole or not at all.
    EXPECT_EQ(pickList(1), (QList<QPair<qint64, qint64>>{{40, 0}}));
}

// A clerk without the right to see costs sees the quantities (1500 of 0101, 3 of 0102 and
// 3,516 in all) and neither the stock's unit cost nor its value, in the list and in the
// export made of it; nor may the clerk ask for the stock by its value.
TEST_F(frmTimeStockResultTest, WhoeverMayNotSeeCostsSeesQuantitiesOnly)
{
    // Must come before the list is built, because the fields offered by its dialog are checked
    // right after construction.
    testing_support::becomeClerkWithoutCost();
    frmTimeStockResult list(Mode::Query);
    const QStringList offered = list.findDialog().fps1->cellFormat(1, Col::Title).items;
    EXPECT_TRUE(offered.contains(QStringLiteral("数量"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("金额"))) << offered.join(u',').toStdString();
    ASSERT_TRUE(list.fill({}));
    // The name is given without an extension. The export adds .xlsx itself, as the path opened
    // below shows.
    const QString path = QDir(folder()).filePath(QStringLiteral("即时库存"));
    prompts.answerFile(path);
    list.exportToExcel();
    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
    const std::optional<sheet::SheetTable> sheet = reader.sheet(reader.sheetNames().value(0));
    ASSERT_TRUE(sheet);
    const ui::FlexGrid& grid = *list.vsf1;
    // Finds a grid column by its header text and gives -1 when there is none, so the checks do not
    // depend on column positions.
    const auto column = [&](const QString& title) {
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.text(0, c) == title)
                return c;
        return -1;
    };
    // The sheet needs a lookup of its own. Hidden grid columns are not exported, so the same title
    // can stand at a different index there.
    const auto sheetColumn = [&](const QString& title) { return int(sheet->rows().at(0).indexOf(title)); };
    ASSERT_EQ(codes(list).mid(0, 2), (QStringList{"0101", "0102"}));
    EXPECT_EQ(grid.text(1, column(QStringLiteral("数量"))), QStringLiteral("1500"));
    EXPECT_EQ(grid.text(2, column(QStringLiteral("数量"))), QStringLiteral("3"));
    EXPECT_EQ(grid.text(grid.rowCount() - 1, column(QStringLiteral("数量"))), QStringLiteral("3516"));
    for (const QString title : {QStringLiteral("单价"), QStringLiteral("金额")}) {
        ASSERT_GE(column(title), 0) << title.toStdString();
        ASSERT_GE(sheetColumn(title), 0) << "the column stays, empty: " << title.toStdString();
        // Runs through the totals row too, since a total would give away the value that the item
        // rows hide.
        for (int r = 1; r < grid.rowCount(); ++r) {
            EXPECT_EQ(grid.text(r, column(title)), QString()) << title.toStdString() << " row " << r;
            EXPECT_EQ(sheet->cell(r, sheetColumn(title)), QString()) << title.toStdString() << " row " << r;
        }
    }
}

TEST_F(frmTimeStockResultTest, ExportWritesEveryShownCellOrSaysWhyAndLeavesNoFile)
{
    frmTimeStockResult list(Mode::Query);
    ASSERT_TRUE(list.fill({}));
    const QString path = QDir(folder()).filePath(QStringLiteral("即时库存"));
    prompts.answerFile(path);
    list.exportToExcel();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("导出成功!"));
    sheet::XlsxReader reader;
    ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
    const std::optional<sheet::SheetTable> sheet = reader.sheet(reader.sheetNames().value(0));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rowCount(), list.vsf1->rowCount());
    // Maps sheet columns to grid columns. If grid column 0 were hidden, sheet column 0 would be
    // compared with grid column 1.
    QList<int> shown;
    for (int c = 0; c < list.vsf1->columnCount(); ++c)
        if (!list.vsf1->isColumnHidden(c))
            shown << c;
    ASSERT_EQ(sheet->columnCount(), shown.size());
    for (int r = 0; r < list.vsf1->rowCount(); ++r)
        for (int i = 0; i < shown.size(); ++i)
            ASSERT_EQ(sheet->cell(r, i), list.vsf1->text(r, shown.at(i))) << r << "," << shown.at(i);
    EXPECT_FALSE(sheet->rows().at(0).contains(QStringLiteral("fitemid"))) << "the hidden item id stays out";

    const testing_support::UnwritableFolder unwritable;
    prompts.answerFile(unwritable.filePath(QStringLiteral("即时库存.xlsx")));
    list.exportToExcel();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("导出失败:")));
    EXPECT_FALSE(QFile::exists(unwritable.filePath(QStringLiteral("即时库存.xlsx"))));

    // An empty file name stands for a cancelled file dialog. The export must then end without any
    // message, which the unchanged count shows.
    prompts.answerFile(QString());
    const qsizetype before = prompts.messages().size();
    list.exportToExcel();
    EXPECT_EQ(prompts.messages().size(), before);
}

TEST_F(frmTimeStockResultTest, WidthsAndOptionsSurviveClosingAndPresetsComeBack)
{
    // Stored before the list is built, because its dialog is expected to have the option set from
    // the start.
    mdlMain::SetIniS(QStringLiteral("QvTimeStock"), QStringLiteral("F05"), QStringLiteral("1"));
    {
        frmTimeStockResult list(Mode::Query);
        EXPECT_TRUE(list.findDialog().sortByStock);
        EXPECT_FALSE(list.findDialog().byBatch);
        ASSERT_TRUE(list.fill({}));
        list.show();
        list.vsf1->setColumnWidthTwips(3, 2500);
        // Closing the list is what stores the widths and options. The inner block then destroys
        // it, so the second list can only get them from storage.
        list.reject();
    }
    // The default asked for is an empty string, so "0" proves that the unset option was really
    // written at the close.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("QvTimeStock"), QStringLiteral("F06"), QString()), QStringLiteral("0"));
    frmTimeStockResult list(Mode::Query);
    list.show();
    // The width is back although this list has not been filled yet, so it does not depend on a
    // query having run.
    EXPECT_EQ(list.vsf1->columnWidthTwips(3), 2500);
    list.MenuRestoreColWidth_Click();
    EXPECT_EQ(list.vsf1->columnWidthTwips(3), 1140);
    EXPECT_FALSE(list.menu(QStringLiteral("MenuEditDown"))->isVisible());
    ASSERT_TRUE(list.fill({}));
    list.resize(1200, 600);
    saveScreenshot(list, QStringLiteral("timestock-result.png"));
}

TEST_F(frmTimeStockResultTest, TheClassOpensOnlyForItsCallerCodeAndReportsThePushDown)
{
    QString error;
    std::unique_ptr<IclsTimeStock> object =
        component::createAs<IclsTimeStock>(QLatin1String(IclsTimeStock::ClassId), QCoreApplication::applicationDirPath(), &error);
    ASSERT_TRUE(object) << error.toStdString();
    EXPECT_FALSE(object->fItemId().isValid());
    object->setStrIniFile(QStringLiteral("x.ini"));
    EXPECT_EQ(object->strIniFile(), QStringLiteral("x.ini"));
    // The code is compared with regard to case. A lower-case or empty code gives no result and, as
    // the empty log shows, opens no dialog.
    EXPECT_FALSE(object->timeStock3(QString::fromLatin1(IclsTimeStock::TimeStock3Code).toLower()));
    EXPECT_FALSE(object->timeStock3(QString()));
    EXPECT_TRUE(prompts.log().isEmpty());

    prompts.onDialog(QStringLiteral("frmTimeStock2"), [](QDialog& d) { return int(QDialog::Rejected); });
    object->timeStock3(QString::fromLatin1(IclsTimeStock::TimeStock3Code));
    EXPECT_EQ(prompts.log().size(), 1);

    clsTimeStock stock;
    // Plays the clerk inside the running dialog: selects the first row and pushes it down. The
    // handler returns the dialog's own result, which the push-down has set.
    prompts.onDialog(QStringLiteral("frmTimeStockResult"), [](QDialog& d) {
        auto& list = static_cast<frmTimeStockResult&>(d);
        EXPECT_EQ(list.vsf1->columnCount(), 13);
        list.vsf1->selectRow(1, true);
        list.MenuEditDown_Click();
        return d.result();
    });
    // Codes containing 02 include 0102, 0201 and 0402. The first row is therefore 0102, item 14
    // with unit 2, which the pick list must hold afterwards.
    stock.timeStock2({{QString(), QStringLiteral("fItemNumber"), QStringLiteral("2"), QStringLiteral("包含"), QStringLiteral("02")}}, 0);
    // The item id reports the outcome to the caller: -1 after a push-down, and 0 when the list is
    // closed without one or the query fails.
    EXPECT_EQ(stock.fItemId(), QVariant(-1));
    EXPECT_EQ(pickList(1), (QList<QPair<qint64, qint64>>{{14, 2}}));

    prompts.onDialog(QStringLiteral("frmTimeStockResult"), [](QDialog& d) { return int(QDialog::Rejected); });
    stock.timeStock2({}, 0);
    EXPECT_EQ(stock.fItemId(), QVariant(0));

    stock.timeStock2({{QString(), QStringLiteral("nosuch"), QStringLiteral("2"), QStringLiteral("等于"), QStringLiteral("x")}}, 0);
    EXPECT_EQ(stock.fItemId(), QVariant(0));
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("查询即时库存失败")));

    // The query's OK leaves the result list open after the call.
    prompts.onDialog(QStringLiteral("frmTimeStockFind"), [](QDialog& d) {
        static_cast<frmTimeStockFind&>(d).cmdXPOK_Click();
        return d.result();
    });
    stock.timeStock();
    // The call hands back no pointer to the list it leaves open, so it is searched for among the
    // visible top-level windows by object name.
    QWidget* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTimeStockResult") && w->isVisible())
            open = w;
    ASSERT_TRUE(open);
    // The window outlives the call that opened it, so the test removes it here rather than leave
    // it to the tests that follow.
    delete open;
}

} // namespace
