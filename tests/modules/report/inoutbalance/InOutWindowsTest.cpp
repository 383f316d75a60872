/*
 * Runs the summary, daily and by-period stock reports through their real windows and compares the
 * grids with figures worked by hand. A test registers a handler for a condition dialog and gives
 * the report command, or builds the result window itself and fills its findDialog; cmdXPOK_Click
 * then runs the report. From a filled grid the tests drill down into the bill lines behind a row,
 * filter again, measure column widths and check first printed pages. Handlers run while their
 * dialog is up, so each is registered before the step that opens it.
 */
#include "modules/report/CodeBox.h"
#include "modules/report/clsReport.h"
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/InOutBalanceFind.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "platform/report/Report.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/CellText.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/modules/report/inoutbalance/InOutFixture.h"
#include "tests/support/PdfPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>

namespace {

// The helpers hand back plain strings, so that a failed comparison shows the dates, codes and
// quantities that differ.
class InOutWindowsTest : public reporttest::InOutFixture {
protected:
    // Searches below the header rows for an exact match and gives the first one, so with several
    // goods in a warehouse it finds that warehouse's top row. The result is -1 when nothing
    // matches.
    static int rowOf(const ui::FlexGrid& grid, int column, const QString& text)
    {
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            if (grid.text(r, column) == text)
                return r;
        return -1;
    }
    // "date code" of the lines a drill-down from `row` lists; empty when nothing opened.
    template <typename Window>
    QStringList drill(Window& w, int row)
    {
        QStringList listed;
        w.vsf1->setCurrentRow(row);
        // The handler fills listed while MenuRelationReport_Click is still running, which is why
        // the list can be returned straight after the click.
        prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
            auto& detail = static_cast<frmGoodsInOutDetailResult&>(d);
            // The detail grid has two header rows, and its 合计 row is skipped because only bill
            // lines are wanted.
            for (int r = 2; r < detail.vsf1->rowCount(); ++r)
                if (detail.vsf1->text(r, 1) != QStringLiteral("合计"))
                    listed << detail.vsf1->text(r, 1) + QLatin1Char(' ') + detail.vsf1->text(r, 4);
            // The detail window has to repeat the heading of the report it was opened from,
            // conditions and dates included.
            EXPECT_EQ(detail.lblTip->text(), w.lblTip->text());
            return int(QDialog::Rejected);
        });
        w.MenuRelationReport_Click();
        return listed;
    }
    // "date 收qty" or "date 发qty" of each line a drill-down from the row of `stock` and `code`
    // lists, then "合计 收qty 发qty".
    QStringList drillSides(InOutBalanceResult& w, const QString& stock, const QString& code)
    {
        // The column is looked up in the layout with warehouses, so the report must have been run
        // with Check1 on.
        const int stockColumn = inoutbalance::columnOf(inoutbalance::Stock, true);
        int row = -1;
        // These reports have one header row, unlike the detail grid's two. An empty stock matches
        // the row that has no warehouse.
        for (int r = 1; r < w.vsf1->rowCount(); ++r)
            if (w.vsf1->text(r, stockColumn) == stock && w.vsf1->text(r, inoutbalance::Key) == code)
                row = r;
        // A missing row gives an answer of its own, so that a test expecting an empty list cannot
        // pass merely because the row was never there.
        if (row < 0)
            return {QStringLiteral("no row")};
        QStringList listed;
        w.vsf1->setCurrentRow(row);
        prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
            const ui::FlexGrid& g = *static_cast<frmGoodsInOutDetailResult&>(d).vsf1;
            for (int r = 2; r < g.rowCount(); ++r) {
                const QString in = g.text(r, movementdetail::InQty);
                const QString out = g.text(r, movementdetail::OutQty);
                // The 合计 row shows both sides even when one is blank, as in "合计 收9 发". Any other
                // line is taken as an issue when its receipt cell is empty, and as a receipt
                // otherwise.
                if (g.text(r, movementdetail::Date) == QStringLiteral("合计"))
                    listed << QStringLiteral("合计 收") + in + QStringLiteral(" 发") + out;
                else
                    listed << g.text(r, movementdetail::Date) + (in.isEmpty() ? QStringLiteral(" 发") + out : QStringLiteral(" 收") + in);
            }
            return int(QDialog::Rejected);
        });
        w.MenuRelationReport_Click();
        return listed;
    }
};

// Covers the summary from command to drill-down and filter. The numbers expected for A01 come from
// the closed January and the checked February bills of the hand-worked book.
TEST_F(InOutWindowsTest, SummaryOpensFromItsCommandAndDrillsIntoAnItem)
{
    handWorkedBook();
    clsReport reports;
    int shown = 0;
    prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [&](QDialog& d) {
        auto& find = static_cast<ItemInOutDateFind&>(d);
        ++shown;
        // The first 确定 has a reversed range and must only bring the message. The dialog stays up,
        // so the second 确定 with good dates works in the same showing and shown ends at 1.
        find.DTPicker1->setIsoText(QStringLiteral("2026-03-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-01"));
        find.cmdXPOK_Click();
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("起始日期应小于或等于截止日期!"));
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
        find.cmdXPOK_Click();
        return d.result();
    });
    // The command returns false even though the report opens, so the window is looked up by its
    // object name instead.
    EXPECT_FALSE(reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode)));
    auto* w = openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->reportId(), 68);
    EXPECT_EQ(w->lblTip->text(), QStringLiteral("货品代码: 全部  日期：2026-02-01至2026-02-28"));
    // Two header rows, then two goods, two category subtotals and 合计.
    ASSERT_EQ(w->vsf1->rowCount(), 2 + 5);
    // Opening 22 worth 240 gives the price 10.909090909. Received are -2 + 3 + 5 = 6 worth -22 +
    // 30 + 60 = 68, price 11.333333333. Nothing was issued, so those three cells are blank, and 28
    // worth 308 remain at 11.
    EXPECT_EQ(rowText(*w->vsf1, 3), QStringLiteral("3|A01|物料A01|M|个|22|10.909090909|240|6|11.333333333|68||||28|11|308|5|50"));
    // text keeps the long price while displayText rounds it to two decimals.
    EXPECT_EQ(w->vsf1->displayText(3, inoutsummary::Price1), QStringLiteral("10.91"));
    EXPECT_EQ(w->vsf1->text(6, inoutsummary::Name), QStringLiteral("合计"));

    EXPECT_EQ(drill(*w, 3), (QStringList{"2026-02-03 A01", "2026-02-05 A01", "2026-02-20 A01"}))
        << "the item's lines the summary counts: neither the cancelled bill nor the transfer";
    for (int row : {4, 6}) {   // a subtotal and the 合计 row have no item
        w->vsf1->setCurrentRow(row);
        w->MenuRelationReport_Click();
    }

    // 过滤 shows the dialog with its entries; a new 确定 fills the same window.
    prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [&](QDialog& d) {
        auto& find = static_cast<ItemInOutDateFind&>(d);
        EXPECT_EQ(find.DTPicker1->isoText(), QStringLiteral("2026-02-01"));
        // The third choice leaves the subtotals only: the goods row 3 is hidden, not removed, so
        // the subtotal keeps its row number 4.
        find.PC[0]->setCurrentIndex(2);
        find.cmdXPOK_Click();
        return d.result();
    });
    w->Toolbar1->byKey(QStringLiteral("Filter"))->trigger();
    EXPECT_TRUE(w->vsf1->isRowHidden(3));
    EXPECT_FALSE(w->vsf1->isRowHidden(4));
    w->close();
}

// Follows the daily report with and without warehouses, then the by-period report. Check1 gives a
// row per warehouse, Check2 counts transfers and Check3 counts stock counts.
TEST_F(InOutWindowsTest, DailyAndByPeriodRunFromTheirDialogsAndDrillDown)
{
    handWorkedBook();
    clsReport reports;
    prompts.onDialog(QStringLiteral("frmInOutDailyReportFind"), [&](QDialog& d) {
        auto& find = static_cast<InOutBalanceFind&>(d);
        // The daily dialog has a single date, so its second picker is null and must not be
        // touched.
        EXPECT_EQ(find.DTPicker2, nullptr);
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-05"));
        find.Check1->setChecked(true);
        find.Check3->setChecked(true);
        find.cmdXPOK_Click();
        return d.result();
    });
    EXPECT_FALSE(reports.inOutDaily(QString::fromLatin1(IclsReport::InOutDailyCode)));
    auto* daily = openWindow<InOutBalanceResult>(QStringLiteral("frmInOutDailyReportResult"));
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->reportId(), 67);
    EXPECT_EQ(daily->vsf1->columnCount(), 14) << "the warehouse key hidden last";
    // The opening 10 is 20 - 8 - 2 from the bills in 一号库; the initial balance of 10 belongs to no
    // warehouse and is not in it. The count gain of 3 then makes 13.
    EXPECT_EQ(rowText(*daily->vsf1, rowOf(*daily->vsf1, 2, QStringLiteral("一号库"))),
              QStringLiteral("2026-02-05|一号库|A01|物料A01|M|10|3||13|个|5|50"));
    EXPECT_TRUE(daily->lblTip->text().startsWith(QStringLiteral("日期: 2026-02-05\r\n物料代码: 全部")));
    EXPECT_EQ(drill(*daily, rowOf(*daily->vsf1, 2, QStringLiteral("一号库"))), (QStringList{"2026-02-05 A01"}))
        << "the row's item on the day in the row's warehouse";

    prompts.onDialog(QStringLiteral("frmInOutDailyReportFind"), [&](QDialog& d) {
        auto& find = static_cast<InOutBalanceFind&>(d);
        // Only Check1 changes. The date and Check3 are still set from the first showing, since 过滤
        // brings the same dialog back.
        find.Check1->setChecked(false);
        find.cmdXPOK_Click();
        return d.result();
    });
    daily->Toolbar1->byKey(QStringLiteral("Filter"))->trigger();
    // Without warehouses the report has another id, and its grid is two columns narrower.
    EXPECT_EQ(daily->reportId(), 66);
    EXPECT_EQ(daily->vsf1->columnCount(), 12);
    // Opening 35 is A01's 22 - 2 = 20 plus A02's 15. The count loss is a negative receipt, so 3 -
    // 1 = 2 are received, none issued, and 37 remain.
    EXPECT_EQ(rowText(*daily->vsf1, daily->vsf1->rowCount() - 1), QStringLiteral("合计||||35|2||37|||"));
    daily->close();

    // The handler is registered under a name spelled InOUt, while the result window's name has
    // InOut.
    prompts.onDialog(QStringLiteral("frmInOUtDateReportFind"), [&](QDialog& d) {
        auto& find = static_cast<InOutBalanceFind&>(d);
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
        find.Te[0]->setText(QStringLiteral("A01"));
        find.Check2->setChecked(true);
        find.Check3->setChecked(true);
        find.cmdXPOK_Click();
        return d.result();
    });
    EXPECT_FALSE(reports.inOutDateReport(QString::fromLatin1(IclsReport::InOutDateReportCode)));
    auto* period = openWindow<InOutBalanceResult>(QStringLiteral("frmInOutDateReportResult"));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->reportId(), 70);
    // Received are -2 + 3 + 4 + 5 = 10 and issued 4, so 22 + 10 - 4 = 28. With no split by
    // warehouse the transfer enters both sides and leaves the balance as it was; the summary
    // reaches the same 28 without it.
    EXPECT_EQ(rowText(*period->vsf1, 1), QStringLiteral("|A01|物料A01|M|22|10|4|28|个|5|50"));
    EXPECT_EQ(drill(*period, 1),
              (QStringList{"2026-02-03 A01", "2026-02-05 A01", "2026-02-10 A01", "2026-02-10 A01", "2026-02-20 A01"}))
        << "the lines of the whole range, the transfer as a receipt and an issue";
    period->close();
}

// Feb 1-28 with transfers and stock counts, per warehouse. 一号库 A01: the red purchase -2 and
// the count gain 3 received, the transfer of 4 issued. 二号库 A01: the transfer 4 and the
// purchase 5 received. 一号库 A02: the count loss -1 received, the requisition 6 issued. The
// initial balances have no warehouse and nothing moved them in February.
TEST_F(InOutWindowsTest, DrillDownPerWarehouseListsOnlyThatWarehousesLines)
{
    handWorkedBook();
    // The window is built here without clsReport, and its condition dialog is filled and confirmed
    // without being shown.
    InOutBalanceResult period(InOutBalanceResult::Kind::Period);
    InOutBalanceFind& find = period.findDialog();
    find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
    find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
    find.Check1->setChecked(true);
    find.Check2->setChecked(true);
    find.Check3->setChecked(true);
    find.cmdXPOK_Click();
    const int receipts = inoutbalance::columnOf(inoutbalance::Receipts, true);
    const int one = rowOf(*period.vsf1, 2, QStringLiteral("一号库"));
    ASSERT_GT(one, 0);
    // The issues column stands right after the receipts, hence receipts + 1. In 一号库 A01 received
    // -2 + 3 = 1 and gave up 4.
    EXPECT_EQ(period.vsf1->text(one, receipts) + QLatin1Char('/') + period.vsf1->text(one, receipts + 1), QStringLiteral("1/4"));
    EXPECT_EQ(drillSides(period, QStringLiteral("一号库"), QStringLiteral("A01")),
              (QStringList{"2026-02-03 收-2", "2026-02-05 收3", "2026-02-10 发4", "合计 收1 发4"}));
    EXPECT_EQ(drillSides(period, QStringLiteral("二号库"), QStringLiteral("A01")),
              (QStringList{"2026-02-10 收4", "2026-02-20 收5", "合计 收9 发"}));
    EXPECT_EQ(drillSides(period, QStringLiteral("一号库"), QStringLiteral("A02")),
              (QStringList{"2026-02-05 收-1", "2026-02-15 发6", "合计 收-1 发6"}));
    EXPECT_EQ(drillSides(period, QString(), QStringLiteral("A01")), QStringList())
        << "the row without a warehouse: no February line moved it";

    // The daily report on the transfer's day: each side in its own warehouse.
    InOutBalanceResult daily(InOutBalanceResult::Kind::Daily);
    daily.findDialog().DTPicker1->setIsoText(QStringLiteral("2026-02-10"));
    daily.findDialog().Check1->setChecked(true);
    daily.findDialog().Check2->setChecked(true);
    daily.findDialog().cmdXPOK_Click();
    // Both lists come from the one transfer bill of 4: its first warehouse shows the issue, its
    // second the receipt.
    EXPECT_EQ(drillSides(daily, QStringLiteral("一号库"), QStringLiteral("A01")), (QStringList{"2026-02-10 发4", "合计 收 发4"}));
    EXPECT_EQ(drillSides(daily, QStringLiteral("二号库"), QStringLiteral("A01")), (QStringList{"2026-02-10 收4", "合计 收4 发"}));

    // Only the end date moves, to the day before the start of February 1.
    find.DTPicker2->setIsoText(QStringLiteral("2026-01-31"));
    find.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("起始日期应小于或等于截止日期!"));
    // The picker now reads January 31, yet the February lines are still listed: a drill-down
    // follows the conditions of the last result, not what stands in the dialog.
    EXPECT_EQ(drillSides(period, QStringLiteral("二号库"), QStringLiteral("A01")),
              (QStringList{"2026-02-10 收4", "2026-02-20 收5", "合计 收9 发"}))
        << "a reversed range is refused; the last result stays";
    // The valid end date is put back, or the next 确定 would be refused as well.
    find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));

    // One row per item, warehouses 02 only: the lines that moved 02's stock.
    find.Check1->setChecked(false);
    // Both warehouse boxes hold 02, which narrows the range to that one warehouse.
    find.Te[3]->setText(QStringLiteral("02"));
    find.Te[2]->setText(QStringLiteral("02"));
    find.cmdXPOK_Click();
    ASSERT_EQ(period.vsf1->text(1, inoutbalance::Key), QStringLiteral("A01"));
    // The 9 are the transfer's 4 and the purchase's 5. The column is looked up in the layout
    // without warehouses this time, as Check1 is off.
    EXPECT_EQ(period.vsf1->text(1, inoutbalance::columnOf(inoutbalance::Receipts, false)), QStringLiteral("9"));
    period.vsf1->setCurrentRow(1);
    // The transfer is listed once here, because only its receiving side touched 02; over all
    // warehouses it appears twice.
    EXPECT_EQ(drill(period, 1), (QStringList{"2026-02-10 A01", "2026-02-20 A01"}));
}

// A month of receipts whose average price is longer than any item's: 3 at 10,000,000,000, then
// 1 each at 3,000,000, 0.01 and 332.25, all in one category. Received 6 for 30,003,000,332.26,
// so the subtotal's and the 合计's 本期收入 单价 is 5,000,500,055.376..., shown as
// 5,000,500,055.38, two characters wider than the widest item price, 10,000,000,000. The window
// was opened before on an empty January, so the widths kept then are its presets.
TEST_F(InOutWindowsTest, SummaryOpensWithEveryFigureWholeAndTipsNameTheWholeColumn)
{
    addCategory(100, QStringLiteral("原料"), QStringLiteral(".100."), 1);
    // Id 101 is goods in this test, not the category of the hand-worked book. All four ids are
    // among those SetUp clears.
    const int goods[] = {1, 2, 3, 101};
    for (int i = 0; i < 4; ++i)
        addGoods(goods[i], QStringLiteral("B0%1").arg(i + 1), QStringLiteral(".100.%1.").arg(goods[i]));
    addStockBill(1, 1, QStringLiteral("2026-02-03"), 201,
                 {{1, 3, 10000000000.0, 30000000000.0}, {2, 1, 3000000, 3000000}, {3, 1, 0.01, 0.01}, {101, 1, 332.25, 332.25}});
    clsReport reports;
    // The dialog handler refers to first and last, which live only as long as this call, so the
    // dialog has to open and finish within inOutSumDate. Pending events are handled before the
    // window is returned, as the widths are measured on it later.
    const auto open = [&](const char* first, const char* last) {
        prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [&](QDialog& d) {
            auto& find = static_cast<ItemInOutDateFind&>(d);
            find.DTPicker1->setIsoText(QLatin1String(first));
            find.DTPicker2->setIsoText(QLatin1String(last));
            find.cmdXPOK_Click();
            return d.result();
        });
        reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode));
        QApplication::processEvents();
        return openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult"));
    };
    ItemInOutDateResult* january = open("2026-01-01", "2026-01-31");
    ASSERT_NE(january, nullptr);
    january->close();
    // Carries out a deletion that closing left posted, so the January window is gone before
    // February's opens. The january pointer must not be used from here on.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ItemInOutDateResult* summary = open("2026-02-01", "2026-02-28");
    ASSERT_NE(summary, nullptr);
    const ui::FlexGrid& grid = *summary->vsf1;
    // Two header rows, then four goods, the one category's subtotal in row 6 and 合计 in row 7.
    ASSERT_EQ(grid.rowCount(), 2 + 6);
    EXPECT_EQ(grid.text(6, inoutsummary::Name), QStringLiteral("原料(小计)"));
    EXPECT_EQ(grid.text(7, inoutsummary::Name), QStringLiteral("合计"));
    for (int row : {6, 7}) {
        EXPECT_EQ(grid.displayText(row, inoutsummary::Price2), QStringLiteral("5,000,500,055.38"));
        EXPECT_EQ(grid.displayText(row, inoutsummary::Amount2), QStringLiteral("30,003,000,332.26"));
    }

    // Each cell as the grid draws it: no figure cut to "###", 小计 and 合计 rows included.
    ui::FlexView& view = *grid.view();
    // Cells that fail are collected with their row, column and text, so one run names them all.
    QStringList cut;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            // The view's model counts from the first body row while the grid counts its headers
            // too, hence the subtraction of fixedRows.
            const QModelIndex cell = view.model()->index(r - grid.fixedRows(), c);
            if (!grid.isColumnHidden(c)
                && ui::celltext::showsTooNarrow(view.fontMetrics(), cell.data().toString(), view.visualRect(cell).width(),
                                                cell.data(ui::FlexModel::FigureRole).toBool()))
                cut << QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(cell.data().toString());
        }
    EXPECT_EQ(cut, QStringList());

    // A column the operator narrows shows "###"; its tip names the group and the column.
    const struct {
        int column;
        const char* title;
    } narrowed[] = {
        {inoutsummary::Price2, "本期收入 单价"}, {inoutsummary::Amount2, "本期收入 金额"},
        {inoutsummary::Price4, "期末结存 单价"}, {inoutsummary::Amount4, "期末结存 金额"},
    };
    for (const auto& n : narrowed) {
        // One digit's width is too little for any of these figures, so the cell has to fall back
        // to "###".
        view.setColumnWidth(n.column, view.fontMetrics().horizontalAdvance(QStringLiteral("1")));
        const QModelIndex total = view.model()->index(7 - grid.fixedRows(), n.column);
        const QPoint at = view.visualRect(total).center();
        // A tip normally waits for the mouse to rest. Sending the help event to the viewport, with
        // the cell's centre in local and in screen coordinates, asks for it at once.
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        // Only the text after the tip's first line break is compared.
        EXPECT_EQ(QToolTip::text().section(QLatin1Char('\n'), 1),
                  QStringLiteral("“%1”列太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。").arg(QString::fromUtf8(n.title)));
    }
    summary->close();
}

// Prints the three reports from the same book and looks for their titles, conditions and some row
// names on the first page.
TEST_F(InOutWindowsTest, FirstPagesPrintFromTheDefaultTemplates)
{
    handWorkedBook();
    InOutBalanceResult daily(InOutBalanceResult::Kind::Daily);
    daily.findDialog().DTPicker1->setIsoText(QStringLiteral("2026-02-05"));
    // Check1 makes this report 67, the one named in the table below; without it the daily report
    // is 66.
    daily.findDialog().Check1->setChecked(true);
    daily.findDialog().cmdXPOK_Click();
    InOutBalanceResult period(InOutBalanceResult::Kind::Period);
    period.findDialog().DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
    period.findDialog().DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
    period.findDialog().cmdXPOK_Click();
    ItemInOutDateResult summary;
    summary.findDialog().DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
    summary.findDialog().DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
    summary.findDialog().cmdXPOK_Click();
    // The three windows share the base ReportResultWindow, so one loop serves them all. The number
    // in each name is the report's id.
    const struct {
        ReportResultWindow* window;
        const char* name;
        QStringList texts;
    } cases[] = {
        {&daily, "report-67", {"收发存日报表", "日期： 2026-02-05", "一号库", "合计", "制表人： 管理员"}},
        {&period, "report-70", {"收发存时间段报表", "起始日期： 2026-02-01", "截止日期： 2026-02-28", "物料A02", "合计"}},
        {&summary, "report-68", {"收发存汇总表", "货品代码：  全部", "日期：2026-02-01至2026-02-28", "原料(小计)", "合计"}},
    };
    for (const auto& c : cases)
        expectFirstPage(*c.window, QLatin1String(c.name), c.texts);
}

} // namespace
