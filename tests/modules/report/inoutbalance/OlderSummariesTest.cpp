/*
 * Runs three report windows on a test database and compares what their grids show with rows worked
 * out by hand. A result window owns its find dialog, so a test sets the dialog's fields through
 * findDialog(), calls the handler behind its OK or query button, then reads the grid. The handlers
 * are called directly, so no dialog waits for a user. Settings stay in the dialog between runs,
 * and the later runs of a test build on the earlier ones.
 */
#include "common/mdlMain.h"
#include "modules/report/CodeBox.h"
#include "modules/report/clsReport.h"
#include "modules/report/frmReportPrint.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "modules/report/inoutbalance/frmGoodsSumFind.h"
#include "modules/report/inoutbalance/frmGoodsSumResult.h"
#include "modules/report/inoutbalance/frmInOutSumReportFind.h"
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"
#include "platform/report/GridDocument.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "tests/modules/report/inoutbalance/InOutFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>

namespace {

class OlderSummariesTest : public reporttest::InOutFixture {
protected:
    // Starts below the fixed rows, so headings are not compared. Hidden columns are dropped but
    // empty visible cells are kept, which makes a value in the wrong column fail the comparison.
    static QStringList shownRows(const ui::FlexGrid& grid)
    {
        QStringList rows;
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.columnCount(); ++c)
                if (!grid.isColumnHidden(c))
                    cells << grid.text(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(OlderSummariesTest, MonthSummaryKeepsItsCodesAndPrintsTheGrid)
{
    handWorkedBook();
    // Check4 is on at first and the locked item is still listed. The second run turns it off, and
    // A02 disappears.
    db().execute(QStringLiteral("UPDATE tblItem SET fislock = 1 WHERE fitemid = 2"));
    {
        frmInOutSumReportResult w;
        frmInOutSumReportFind& find = w.findDialog();
        EXPECT_TRUE(find.Check4->isChecked());
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-10"));
        find.Te[0]->setText(QStringLiteral("A0"));
        find.Check3->setChecked(true);
        find.cmdXPOK_Click();
        EXPECT_EQ(find.result(), QDialog::Accepted);
        // Stock at the end is the opening quantity plus receipts less issues: A02 has 15 - 1 - 6 =
        // 8. The total row adds each quantity column, 22 + 15 = 37 and 28 + 8 = 36.
        EXPECT_EQ(shownRows(*w.vsf1), (QStringList{"2026年2月|A01|物料A01|M|22|6||28|个|5|50",
                                                   "2026年2月|A02|物料A02|M|15|-1|6|8|个|5|50",
                                                   "合计||||37|5|6|36|||"}))
            << "the month of the date; the limits have no total";
        find.Check4->setChecked(false);
        find.Check1->setChecked(true);
        find.cmdXPOK_Click();
        EXPECT_EQ(w.vsf1->columnCount(), 14) << "the warehouse key hidden last";
        // The same A01 as above, now split by warehouse, with a blank name for stock in none. The
        // parts 10, 13 and 5 add up to the 28 of the first run. Twelve cells are shown of the 14
        // columns, so two are hidden.
        EXPECT_EQ(shownRows(*w.vsf1).join(QLatin1Char('/')),
                  QStringLiteral("2026年2月||A01|物料A01|M|10|||10|个|5|50/2026年2月|一号库|A01|物料A01|M|12|1||13|个|5|50/"
                                 "2026年2月|二号库|A01|物料A01|M||5||5|个|5|50/合计|||||22|6||28|||"))
            << "the locked A02 is left out; transfers are not asked for";

        w.preview();
        frmReportPrint* preview = nullptr;
        // The preview is found by object name among the top-level windows. The static_cast rests
        // on that name alone, and the visibility test passes over a preview that is already
        // closed.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmReportPrint") && top->isVisible())
                preview = static_cast<frmReportPrint*>(top);
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->document().pageTexts(1).contains(QStringLiteral("收发存汇总表")));
        preview->close();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblPrintInfo WHERE ftypeid = 133")).toInt(), 1);
        EXPECT_FALSE(w.menu(QStringLiteral("MenuPrintModle"))->isVisible());
    }
    // The first window is gone by now, so the text the second one shows must come from the stored
    // setting.
    EXPECT_EQ(mdlMain::GetIniS(QStringLiteral("ReportA07"), QStringLiteral("R01"), QString()), QStringLiteral("A0"));
    frmInOutSumReportResult again;
    EXPECT_EQ(again.findDialog().Te[0]->text(), QStringLiteral("A0"));
}

TEST_F(OlderSummariesTest, SalesOrdersPerCustomerWithSubtotalsAndTotal)
{
    addGoods(1, QStringLiteral("A01"), QStringLiteral(".1."));
    addGoods(2, QStringLiteral("A02"), QStringLiteral(".2."));
    db().execute(QStringLiteral("INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (501, 'C001', '甲公司'), (502, 'C002', '乙公司')"));
    addStockBill(1, 4, QStringLiteral("2026-02-02"), 201, {{1, 2, 10, 20}, {2, 3, 10, 30}});
    addStockBill(2, 4, QStringLiteral("2026-02-03"), 201, {{1, 1, 10, 10}}, 0);
    db().execute(QStringLiteral("UPDATE icstockbill SET fcustomerid = 501 WHERE finterid = 1"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fcustomerid = 502 WHERE finterid = 2"));
    // Makes the taxed amount differ from the plain one: 20 becomes 21, 30 becomes 31 and 10
    // becomes 11. The expected rows hold the taxed figures, so reading famount by mistake would
    // fail.
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famountTax = famount + 1"));
    ItemInOutDateResult w;
    ItemInOutDateFind& find = w.findDialog();
    // The argument picks the layout: 1 lists items under their customer, 0 gives one row per
    // customer. The total 63 is 52 + 11, the customers' subtotals, without adding the item rows
    // again.
    ASSERT_TRUE(find.find1(1));
    EXPECT_EQ(shownRows(*w.vsf1), (QStringList{"2|C001|甲公司|A01|物料A01|M|2|个|21||",
                                               "2|C001|甲公司|A02|物料A02|M|3|个|31||",
                                               "1|C001(小计)|甲公司||||5||52||",
                                               "2|C002|乙公司|A01|物料A01|M|1|个|11||",
                                               "1|C002(小计)|乙公司||||1||11||",
                                               "|合计|||||6||63|0|0"}))
        << "级次 is the depth: the items one level below their customer's subtotal";
    // Drops the level 1 rows from view only. The total stays at 6 and 63, so it does not depend on
    // which levels are shown.
    find.levelFrom->setCurrentIndex(1);
    ASSERT_TRUE(find.find1(1));
    EXPECT_EQ(shownRows(*w.vsf1), (QStringList{"2|C001|甲公司|A01|物料A01|M|2|个|21||",
                                               "2|C001|甲公司|A02|物料A02|M|3|个|31||",
                                               "2|C002|乙公司|A01|物料A01|M|1|个|11||",
                                               "|合计|||||6||63|0|0"}))
        << "the subtotals are below the lowest level; the items stay";
    find.PC[1]->setCurrentIndex(1);   // checked bills only
    // Bill 2 was added with a last argument of 0 and falls out here, taking 乙公司 with it. The 5 and
    // 52 left are bill 1 alone.
    ASSERT_TRUE(find.find1(0));
    EXPECT_EQ(shownRows(*w.vsf1), (QStringList{"1|C001|甲公司|5|个|52||", "|合计||5||52|0|0"}))
        << "per customer, each customer at the top level";
}

TEST_F(OlderSummariesTest, GoodsSummaryShowsItsEmptyDialog)
{
    frmGoodsSumResult w;
    w.Toolbar1->byKey(QStringLiteral("Filter"))->trigger();
    EXPECT_TRUE(w.findDialog().isVisible());
    EXPECT_EQ(w.findDialog().windowTitle(), QStringLiteral("收发汇总表"));
    EXPECT_EQ(w.reportId(), 101);
    // Registered before the call below, so that a frmGoodsSumFind dialog is rejected at once and
    // does not wait for input. No expectation follows; the test only needs the call to return.
    prompts.onDialog(QStringLiteral("frmGoodsSumFind"), [](QDialog&) { return int(QDialog::Rejected); });
    clsReport().goodsInOutSum();
}

} // namespace
