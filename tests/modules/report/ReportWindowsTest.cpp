/*
 * Drives the report result windows and their query dialogs over a few bills and checks grids,
 * status texts, prints and stored settings. Tests of the bill reports fill the set with
 * movements(), run a query and count rows as two header rows, one row per item or bill line, and a
 * closing 合计 row. Dialogs that a command opens are answered by handlers given to the fixture's
 * prompts, so a handler must be registered before the command runs. Widths, frozen columns and
 * dialog options outlive a window, and some tests open a second one to read them back.
 */
#include "common/windows/frmUserDesign.h"
#include "common/mdlMain.h"
#include "modules/report/CodeBox.h"
#include "modules/report/clsReport.h"
#include "modules/report/frmGoodsBillSumFind.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "common/Session.h"
#include "modules/report/detail/frmGoodsInOutDetailFind.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/frmNoticeFind.h"
#include "modules/report/frmNoticeResult.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/PdfPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using reporttest::Line;

class ReportWindowsTest : public reporttest::ReportFixture {
protected:
    // 收发明细表 run from its dialog, which the test's prompt answers: the list it left open.
    static frmGoodsInOutDetailResult* detailFromItsDialog(clsReport& reports)
    {
        // The member returns false even though the list is left open, so the result cannot tell
        // whether a window came up. It is looked up by object name among the visible top-level
        // widgets, and that name is also what justifies the cast.
        EXPECT_FALSE(reports.goodsInOutDetail(QString::fromLatin1(IclsReport::GoodsInOutDetailCode)));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmGoodsInOutDetailResult") && w->isVisible())
                return static_cast<frmGoodsInOutDetailResult*>(w);
        return nullptr;
    }

    // Leaves stock that agrees with the bills: item 01 receives 4 and issues 1, so 3 remain, and
    // item 010 receives 3. Bill type 1 is a receipt and type 3 an issue. A line gives item,
    // quantity, price and amount, as in 4 at 2.5 making 10.
    void movements()
    {
        // The last two numbers are the stock limits. Item 01 with 3 pieces lies within 1 to 3,
        // while 010 with 3 pieces falls short of 10; the level report's test depends on that
        // difference.
        addItem(1, QStringLiteral("01"), 1, 3);
        addItem(2, QStringLiteral("010"), 10, 20);
        addBill(1, 1, QStringLiteral("2026-01-05"), {{1, 4, 2.5, 10}, {2, 3, 3, 9}});
        addBill(2, 3, QStringLiteral("2026-02-10"), {{1, 1, 2.5, 2.5}});
        setStock(1, 3);
        setStock(2, 3);
    }
    // Uses the window's own filter bar, not its find dialog. Both dates must be set before the
    // click, which starts the query; moving a picker afterwards does not change the dates of that
    // run.
    static void run(frmGoodsBillSumResult& w, const QString& begin, const QString& end)
    {
        w.dtp[0]->setIsoText(begin);
        w.dtp[1]->setIsoText(end);
        w.cmdXPOK->click();
    }
    // Compares whole texts, so a search for 01 does not stop at 010. It starts below the header
    // rows and gives -1 when no row matches.
    static int rowOf(const ui::FlexGrid& grid, int column, const QString& text)
    {
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            if (grid.text(r, column) == text)
                return r;
        return -1;
    }
    // The item codes the drill-down lists for the summary's row of `code`.
    QStringList drill(frmGoodsBillSumResult& w, const QString& code)
    {
        // Filled by the dialog handler, which runs while the menu command below has the drill-down
        // open, so the list is complete once that command returns.
        QStringList listed;
        w.vsf1->setCurrentRow(rowOf(*w.vsf1, 1, code));
        prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
            auto& detail = static_cast<frmGoodsInOutDetailResult&>(d);
            // Rows 0 and 1 are headers and the 合计 row is skipped, so an entry such as "2026-01-05
            // 01" stands for one bill line, by its date and item code.
            for (int r = 2; r < detail.vsf1->rowCount(); ++r)
                if (detail.vsf1->text(r, 1) != QStringLiteral("合计"))
                    listed << detail.vsf1->text(r, 1) + QLatin1Char(' ') + detail.vsf1->text(r, 4);
            EXPECT_FALSE(detail.menu(QStringLiteral("MenuPrint"))->isVisible());
            EXPECT_EQ(detail.lblTip->text(), w.lblTip->text());
            return int(QDialog::Rejected);
        });
        w.MenuRelationReport_Click();
        return listed;
    }
    // Every shown column at least as wide as its widest text (a heading it shares with its
    // neighbours aside), and all of them within the grid.
    static void expectTextsWhole(const ui::FlexGrid& grid, const char* name)
    {
        const QFontMetrics cells(grid.view()->font());
        const QFontMetrics headings(grid.view()->horizontalHeader()->fontMetrics());
        int total = 0;
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            int needed = 0;
            for (int r = 0; r < grid.rowCount(); ++r) {
                // Body cells are measured as displayed, because formatting adds width: 1200000 is
                // shown as 1,200,000. Headings are measured in the header's own font.
                if (r >= grid.fixedRows())
                    needed = std::max(needed, cells.horizontalAdvance(grid.displayText(r, c)));
                else if (grid.headerSpan(r, c).width() == 1)
                    needed = std::max(needed, headings.horizontalAdvance(grid.text(r, c)));
            }
            EXPECT_GE(grid.view()->columnWidth(c), needed) << name << " column " << c;
            total += grid.view()->columnWidth(c);
        }
        EXPECT_LE(total, grid.view()->viewport()->width()) << name;
    }
    QStringList storedIds()
    {
        QStringList ids;
        const db::Recordset rs = db().query(QStringLiteral("SELECT finterid FROM tblReportPrint ORDER BY finterid"));
        for (const QVariantList& row : rs.rows())
            ids << row.at(0).toString();
        return ids;
    }
};

// All three windows stay open and run in turn, so anything they shared would hold February's
// values by the time January is checked.
TEST_F(ReportWindowsTest, TwoOpenWindowsKeepTheirOwnTemplateAndDates)
{
    movements();
    frmGoodsBillSumResult january;
    frmNoticeResult levels;
    frmGoodsBillSumResult february;
    run(january, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"));
    levels.cmdXPOK->click();
    run(february, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"));
    EXPECT_EQ(levels.reportId(), 64);

    // Designing from the first window stores row 62 only.
    prompts.onDialog(QStringLiteral("frmUserDesign"), [](QDialog& d) {
        auto& designer = static_cast<frmUserDesign&>(d);
        designer.report()->setTitle(QStringLiteral("一月汇总"));
        designer.save();
        return int(QDialog::Accepted);
    });
    january.designTemplate();
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("62")});
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("保存成功!"));

    // Each window drills into its own dates, even after the other ran and the pickers moved.
    january.dtp[0]->setIsoText(QStringLiteral("2026-02-01"));
    // Item 01 moves in both months and so tells the two summaries apart: January must list the
    // receipt of 01-05, February the issue of 02-10.
    EXPECT_EQ(drill(january, QStringLiteral("01")), QStringList{QStringLiteral("2026-01-05 01")});
    EXPECT_EQ(drill(february, QStringLiteral("01")), QStringList{QStringLiteral("2026-02-10 01")});
    EXPECT_EQ(drill(january, QStringLiteral("010")), QStringList{QStringLiteral("2026-01-05 010")});

    // Printing each: its own template row, its own header texts.
    std::unique_ptr<rk::Report> first = january.createReport();
    std::unique_ptr<rk::Report> second = levels.createReport();
    const QString pdf = QDir(folder()).filePath(QStringLiteral("x.pdf"));
    ASSERT_TRUE(first->exportPdf(pdf));
    ASSERT_TRUE(second->exportPdf(pdf));
    EXPECT_EQ(first->title(), QStringLiteral("收发单据汇总表"));
    EXPECT_TRUE(first->pageTexts(1).join(QLatin1Char('|')).contains(QStringLiteral("2026-01-31")));
    EXPECT_FALSE(first->pageTexts(1).join(QLatin1Char('|')).contains(QStringLiteral("2026-02-28")));
    EXPECT_EQ(second->title(), QStringLiteral("存量比较表"));
    // Only row 62 was stored above, so the level report, 64, falls back to the default template
    // and says so, while January's window finds its own row and leaves the panel empty.
    EXPECT_EQ(levels.stb1->panelText(1), QStringLiteral("未找到本报表的打印模板，已按默认模板打印。"));
    EXPECT_EQ(january.stb1->panelText(1), QString());
}

TEST_F(ReportWindowsTest, TheTotalRowAndAnEmptyGridDrillNowhere)
{
    movements();
    frmGoodsBillSumResult w;
    w.MenuRelationReport_Click();   // no rows yet
    run(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    // The 合计 row is the last one and has its label in the column that holds the item code
    // elsewhere, so the drill-down must not take the label for a code.
    w.vsf1->setCurrentRow(w.vsf1->rowCount() - 1);
    EXPECT_EQ(w.vsf1->text(w.vsf1->currentRow(), 1), QStringLiteral("合计"));
    w.MenuRelationReport_Click();
    EXPECT_TRUE(prompts.log().isEmpty());
}

TEST_F(ReportWindowsTest, FortyThousandRowsFillAndTotal)
{
    constexpr int items = 40000;
    {
        // One transaction holds the bill and its 80,000 item and line rows, as committing each
        // insert by itself would be far slower. It is committed before the window queries.
        db::Transaction tx(db());
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (1, 'B1', '2026-01-05', 1)"));
        for (int i = 1; i <= items; ++i) {
            // Codes are padded to six digits, 000001 to 040000, so their order as text is also
            // their order as numbers, and item i lands in row i + 1.
            db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (?, ?, 'x')"),
                         {i, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))});
            // Quantities run from 1 to 6 and then 0, so each seventh item has an amount of 1.5 but
            // no quantity. Item 7, in row 8, is the one checked for an empty cell.
            db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount) "
                                        "VALUES (1, ?, ?, ?, ?, ?)"),
                         {i, i, i, i % 7, 1.5});
        }
        tx.commit();
    }
    frmGoodsBillSumResult w;
    run(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"));
    ASSERT_EQ(w.vsf1->rowCount(), 2 + items + 1);
    const int total = w.vsf1->rowCount() - 1;
    EXPECT_EQ(w.vsf1->text(total, 1), QStringLiteral("合计"));
    // Summed here the same way as the rows were made: 5,714 full rounds of seven give 21 each, or
    // 119,994, and the last two items add 1 and 2, for 119,997. The amounts come to 40,000 times
    // 1.5, or 60,000.
    long long qty = 0;
    for (int i = 1; i <= items; ++i)
        qty += i % 7;
    EXPECT_EQ(w.vsf1->text(total, 5), QString::number(qty));
    EXPECT_EQ(w.vsf1->text(total, 7), QStringLiteral("60000"));
    EXPECT_EQ(w.vsf1->text(2 + 6, 5), QString()) << "a zero quantity shows empty";
}

TEST_F(ReportWindowsTest, QueryDialogsRunIntoTheirWindowAndKeepTheirOptions)
{
    movements();
    {
        frmGoodsBillSumResult w;
        frmGoodsBillSumFind& find = w.findDialog();
        find.dtp[0]->setIsoText(QStringLiteral("2026-01-01"));
        find.dtp[1]->setIsoText(QStringLiteral("2026-12-31"));
        // The first code box is the lower bound. As text, 01 sorts before 010, so only 010 is
        // left, and the two headers, that item and 合计 make the four rows expected below.
        find.txt[0]->setText(QStringLiteral("010"));
        find.cmdXPOK_Click();
        EXPECT_EQ(find.result(), QDialog::Accepted);
        EXPECT_EQ(w.vsf1->rowCount(), 4);
        EXPECT_EQ(w.texts().itemRangeText, QStringLiteral(" 大于等于010"));
    }
    {
        frmNoticeResult w;
        frmNoticeFind& find = w.findDialog();
        find.Check1->setChecked(true);
        find.Check2->setChecked(true);
        find.cmdXPOK_Click();
        // With both options ticked the query becomes the by-batch report 65, and column 4, hidden
        // in the by-item form, comes into view.
        EXPECT_EQ(w.reportId(), 65);
        EXPECT_FALSE(w.vsf1->isColumnHidden(4));
        // This grid has a single header row, so three rows are the header, item 010 and 合计.
        EXPECT_EQ(w.vsf1->rowCount(), 3) << "010 is short of its minimum; 01 is normal";
        // The bar's button returns to the by-item report 64. Column 4 must be hidden again and the
        // cells after it filled in their by-item places; both items hold 3, so row 1 shows 3
        // whichever comes first.
        w.cmdXPOK->click();
        EXPECT_EQ(w.reportId(), 64);
        EXPECT_TRUE(w.vsf1->isColumnHidden(4));
        EXPECT_EQ(w.vsf1->text(1, 7), QStringLiteral("3")) << "rows line up with the headers after a by-batch query";
    }
    // The bar's run in between has not cleared the stored option, and a window created afterwards
    // shows it ticked in its dialog.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("ReportA02"), QStringLiteral("R03"), QString()), QStringLiteral("1"));
    frmNoticeResult again;
    EXPECT_TRUE(again.findDialog().Check2->isChecked());
}

TEST_F(ReportWindowsTest, AReversedRangeIsRefusedAndAnEmptyResultSaysSo)
{
    movements();
    const QString refused = QStringLiteral("起始日期应小于或等于截止日期!");
    frmGoodsBillSumResult sums;
    run(sums, QStringLiteral("2026-01-01"), QStringLiteral("2026-02-28"));
    ASSERT_EQ(sums.vsf1->rowCount(), 2 + 3);
    EXPECT_EQ(sums.stb1->panelText(1), QString());
    // Reversed by a single day, the narrowest range that must be refused. The check comes before
    // the grid is touched, so the five rows of the earlier run are still there.
    run(sums, QStringLiteral("2026-02-11"), QStringLiteral("2026-02-10"));
    EXPECT_EQ(prompts.lastMessage(), refused);
    EXPECT_EQ(sums.vsf1->rowCount(), 2 + 3) << "the last result stays";
    frmGoodsBillSumFind& find = sums.findDialog();
    find.dtp[0]->setIsoText(QStringLiteral("2026-03-01"));
    find.dtp[1]->setIsoText(QStringLiteral("2026-02-28"));
    find.cmdXPOK_Click();
    EXPECT_NE(find.result(), QDialog::Accepted);

    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    frmGoodsInOutDetailFind& detailFind = detail.findDialog();
    detailFind.dtp1[0]->setIsoText(QStringLiteral("2026-02-28"));
    detailFind.dtp1[1]->setIsoText(QStringLiteral("2026-01-01"));
    detailFind.cmdXPOK_Click();
    EXPECT_NE(detailFind.result(), QDialog::Accepted);
    EXPECT_EQ(prompts.messages().count(refused), 3) << "the bar, the dialog and the detail's dialog each said so";

    // Both ends inclusive: a one-day range on a day without bills runs and says why it is empty.
    run(sums, QStringLiteral("2026-02-11"), QStringLiteral("2026-02-11"));
    // An empty result has no 合计 row either: only the two headers remain, and the panel gives the
    // reason until a run that finds rows clears it.
    EXPECT_EQ(sums.vsf1->rowCount(), 2);
    EXPECT_TRUE(sums.stb1->panelText(1).startsWith(QStringLiteral("没有符合条件的数据")));
    run(sums, QStringLiteral("2026-02-10"), QStringLiteral("2026-02-10"));
    EXPECT_EQ(sums.vsf1->rowCount(), 2 + 2);
    EXPECT_EQ(sums.stb1->panelText(1), QString());
}

TEST_F(ReportWindowsTest, TheConditionLabelTakesTheRoomBesideTheFilterBar)
{
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    detail.setWindowState(Qt::WindowNoState);
    detail.resize(1100, 600);
    const QString firstLine = QStringLiteral("起始日期: 2026-01-01  截止日期: 2026-02-28");
    detail.lblTip->setText(firstLine + QStringLiteral("\r\n货品代码: 全部"));
    detail.show();
    // Lets the pending layout take place, as the label has its final width only after that.
    QApplication::processEvents();
    EXPECT_GE(detail.lblTip->contentsRect().width(), detail.lblTip->fontMetrics().horizontalAdvance(firstLine))
        << "the first line is not wrapped";
    detail.close();
}

TEST_F(ReportWindowsTest, WidthsAndFrozenColumnsAreKeptPerWindow)
{
    {
        // This window is closed and destroyed before the next one is created, so the width and
        // frozen columns seen there can only come from what was stored.
        frmNoticeResult w;
        w.show();
        // A twip is 1/1440 inch, so at 96 dpi 3000 twips are 200 pixels, and the 1920 that
        // restoreWidths() brings back are 128.
        w.vsf1->setColumnWidthTwips(2, 3000);
        prompts.answerInput(QStringLiteral("2"));
        w.lockColumns();
        EXPECT_EQ(w.vsf1->frozenColumns(), 2);
        w.reject();
    }
    frmNoticeResult w;
    w.show();
    EXPECT_EQ(w.vsf1->columnWidthTwips(2), 3000);
    EXPECT_EQ(w.vsf1->frozenColumns(), 2);
    w.restoreWidths();
    EXPECT_EQ(w.vsf1->columnWidthTwips(2), 1920);
    // An answer of 11 is not taken, so the text still gives the 2 frozen columns from before.
    prompts.answerInput(QStringLiteral("11"));
    w.lockColumns();
    EXPECT_EQ(w.lockColumnsText(), QStringLiteral("2"));
    w.reject();
}

// A window opened without saved widths shows every text whole once it has the room: here the
// window manager maximises it only after it first showed, and the rows come before or after
// that. The widths the operator leaves win at the next opening.
TEST_F(ReportWindowsTest, ColumnsShowTheirTextsWholeWhenTheWindowHasRoom)
{
    movements();
    // The usual short test values would fit even columns that had not been widened, so a long
    // model and a long bill number are put in before the windows query.
    db().execute(QStringLiteral("UPDATE icitem SET fmodel = 'STC89C52 DIP-40 单片机（带座）' WHERE fitemid = 2"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fbillno = 'RK2405170001' WHERE finterid = 1"));
    const struct {
        const char* name;
        std::function<ReportResultWindow*()> open;
        std::function<void(ReportResultWindow&)> fill;
        bool filledFirst;
    } cases[] = {
        {"收发明细表", [] { return new frmGoodsInOutDetailResult(frmGoodsInOutDetailResult::Caller::Own); },
         [](ReportResultWindow& w) {
             static_cast<frmGoodsInOutDetailResult&>(w).run(
                 {.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-12-31")});
         },
         true},
        {"收发单据汇总表", [] { return new frmGoodsBillSumResult; },
         [](ReportResultWindow& w) {
             run(static_cast<frmGoodsBillSumResult&>(w), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
         },
         false},
        {"存量比较表", [] { return new frmNoticeResult; },
         [](ReportResultWindow& w) { static_cast<frmNoticeResult&>(w).cmdXPOK->click(); }, false},
    };
    for (const auto& c : cases) {
        // The two rounds depend on their order: the first finds no stored widths and checks the
        // automatic fit, the second finds what the first left behind and must keep it.
        for (int opening = 0; opening < 2; ++opening) {
            const std::unique_ptr<ReportResultWindow> w(c.open());
            w->setWindowState(Qt::WindowNoState);
            w->resize(800, 600);
            if (c.filledFirst)
                c.fill(*w);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            if (!c.filledFirst)
                c.fill(*w);
            // Asks for at least one data row besides 合计, since a grid without data would meet the
            // width check without showing anything about it.
            ASSERT_GT(w->vsf1->rowCount(), w->vsf1->fixedRows() + 1) << c.name;
            w->resize(1900, 900);
            QApplication::processEvents();
            if (opening == 0) {
                expectTextsWhole(*w->vsf1, c.name);
                // Resizing the header section has the effect of dragging its edge. The width of 30
                // pixels is set after the fit was checked, so it does not disturb that check.
                w->vsf1->view()->horizontalHeader()->resizeSection(3, 30);   // the operator narrows one
            } else {
                EXPECT_EQ(w->vsf1->view()->columnWidth(3), 30) << c.name;
            }
            w->reject();
        }
    }
}

TEST_F(ReportWindowsTest, ExportWritesEveryRowAsText)
{
    movements();
    frmGoodsBillSumResult w;
    run(w, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    const QString path = QDir(folder()).filePath(QStringLiteral("汇总"));
    // Queued beforehand because exportToExcel() asks for the file name while it runs. The name has
    // no extension, and the export adds .xlsx.
    prompts.answerFile(path);
    EXPECT_TRUE(w.exportToExcel());
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".xlsx")));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("导出成功!"));
}

TEST_F(ReportWindowsTest, FirstPagesPrintFromTheDefaultTemplates)
{
    movements();
    frmGoodsBillSumResult sum;
    run(sum, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"));
    frmNoticeResult levels;
    levels.cmdXPOK->click();
    // The names carry the report ids, 62 for the bill summary and 64 for the levels by item. 全部 is
    // what the level report prints for an item range left open.
    const struct {
        ReportResultWindow* window;
        const char* name;
        QStringList texts;
    } cases[] = {
        {&sum, "report-62", {"收发单据汇总表", "起始日期： 2026-01-01", "入库", "合计", "制表人： 管理员"}},
        {&levels, "report-64", {"存量比较表", "货品代码：  全部", "实存数量", "合计"}},
    };
    for (const auto& c : cases)
        expectFirstPage(*c.window, QLatin1String(c.name), c.texts);
}

TEST_F(ReportWindowsTest, MovementDetailRunsFromItsDialogAndStaysOpen)
{
    movements();
    clsReport reports;
    prompts.onDialog(QStringLiteral("frmGoodsInOutDetailFind"), [](QDialog& d) {
        auto& find = static_cast<frmGoodsInOutDetailFind&>(d);
        EXPECT_EQ(find.chkIn->text(), QStringLiteral("采购入库单"));
        find.dtp1[0]->setIsoText(QStringLiteral("2026-01-01"));
        find.dtp1[1]->setIsoText(QStringLiteral("2026-02-28"));
        // Without issues the bill of 02-10 drops out although the dates cover it, leaving the two
        // lines of the January receipt.
        find.chkOut->setChecked(false);
        find.cmdXPOK_Click();
        return d.result();
    });
    frmGoodsInOutDetailResult* window = detailFromItsDialog(reports);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->vsf1->rowCount(), 2 + 2 + 1) << "two receipt lines and the 合计 row; the issue is left out";
    EXPECT_EQ(window->reportId(), 63);
    EXPECT_TRUE(window->menu(QStringLiteral("MenuPrint"))->isVisible());
    EXPECT_TRUE(window->lblTip->text().startsWith(QStringLiteral("起始日期: 2026-01-01  截止日期: 2026-02-28")));
    window->close();
}

// A set that keeps all its kinds offers them in the dialog too: a sale is listed alone once the
// modules' kinds are left out.
TEST_F(ReportWindowsTest, MovementDetailOffersTheKindsASetKeepingAllKindsHas)
{
    movements();
    addBill(3, 4, QStringLiteral("2026-02-12"), {{1, 1, 2.5, 2.5}});
    // The session is copied, changed and published before the dialog opens, because the kinds
    // offered there depend on it.
    Session s = session();
    s.gDefaultStockId = 1;
    publishSession(s);
    clsReport reports;
    prompts.onDialog(QStringLiteral("frmGoodsInOutDetailFind"), [](QDialog& d) {
        auto& find = static_cast<frmGoodsInOutDetailFind&>(d);
        // The extra boxes are keyed by bill type. Types 1 and 3 are not among them, as chkIn and
        // chkOut stand for those.
        EXPECT_EQ(find.chkKinds.keys(), (QList<int>{2, 4, 7, 8, 9}));
        EXPECT_EQ(find.chkKinds.value(4)->text(), QStringLiteral("销售出库单"));
        find.dtp1[0]->setIsoText(QStringLiteral("2026-01-01"));
        find.dtp1[1]->setIsoText(QStringLiteral("2026-02-28"));
        // The extra kinds stay ticked. The sale, type 4, is the one bill of these kinds, so the
        // list has two headers, one line and 合计.
        for (QCheckBox* box : {find.chkIn, find.chkOut, find.chkCount})
            box->setChecked(false);
        find.cmdXPOK_Click();
        return d.result();
    });
    frmGoodsInOutDetailResult* window = detailFromItsDialog(reports);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->vsf1->rowCount(), 2 + 1 + 1) << "the sale and the 合计 row";
    window->close();
}

TEST_F(ReportWindowsTest, EntryMembersOpenOnlyForTheirCallerCode)
{
    clsReport reports;
    EXPECT_FALSE(reports.goodsBillInOutSum(QString::fromLatin1(IclsReport::GoodsNoticeCode)));
    // The comparison is case-sensitive: the member's own code in lower case is refused just like
    // the foreign code above.
    EXPECT_FALSE(reports.goodsNotice(QString::fromLatin1(IclsReport::GoodsNoticeCode).toLower()));
    EXPECT_TRUE(prompts.log().isEmpty());
    QStringList opened;
    for (const char* name : {"frmGoodsBillSumResult", "frmNoticeResult", "frmFind1"})
        prompts.onDialog(QLatin1String(name), [&](QDialog& d) {
            opened << d.objectName() + QLatin1Char(' ') + d.windowTitle();
            return int(QDialog::Rejected);
        });
    // The return value does not tell whether a window opened: the first two members give false and
    // report1() gives true, though all three dialogs came up and were rejected.
    EXPECT_FALSE(reports.goodsBillInOutSum(QString::fromLatin1(IclsReport::GoodsBillInOutSumCode)));
    EXPECT_FALSE(reports.goodsNotice(QString::fromLatin1(IclsReport::GoodsNoticeCode)));
    EXPECT_FALSE(reports.report1(QString::fromLatin1(IclsReport::SummaryReportCode)));
    EXPECT_EQ(opened, (QStringList{"frmGoodsBillSumResult 收发单据汇总表", "frmNoticeResult 存货存量比较表",
                                   "frmFind1 供应商采购汇总表"}));
}

} // namespace
