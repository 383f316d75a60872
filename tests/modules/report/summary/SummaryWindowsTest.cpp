/*
 * Drives the summary report windows through their own dialogs and menu handlers and checks what
 * ends up in the grid, the tip, the exported sheet and the printed page. Most tests load data with
 * january(), build a frmSummaryResult for one Kind, run its query dialog and read the window
 * afterwards. A window keeps a single query dialog, so entries made there carry over from one run
 * to the next. Dialogs that open on the way are answered by handlers given to `prompts`; a handler
 * has to be registered before the call that opens its dialog, because it runs inside that call.
 */
#include "basedata/frmItemList.h"
#include "common/Session.h"
#include "modules/report/CodeBox.h"
#include "modules/report/clsReport.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/summary/SummarySettings.h"
#include "modules/report/summary/frmSummaryFind.h"
#include "modules/report/summary/frmSummaryResult.h"
#include "platform/report/Report.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/modules/report/summary/SummaryFixture.h"
#include "tests/support/PdfPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <cmath>

namespace {

using summary::Kind;

// Helpers shared by the tests: one fills in and confirms the query, one finds a row by its text,
// one opens the detail window and collects its lines.
class SummaryWindowsTest : public summarytest::SummaryFixture {
protected:
    // Runs the window's query dialog over January with its entries as they are otherwise.
    static bool runJanuary(frmSummaryResult& w, bool byPartner = true)
    {
        frmSummaryFind& find = w.findDialog();
        find.DTPicker1->setIsoText(QStringLiteral("2026-01-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-01-31"));
        // Check1 is null in the dialogs that offer no choice of grouping; `byPartner` then has no
        // effect.
        if (find.Check1)
            find.Check1->setChecked(byPartner);
        // The OK handler is called directly, without exec(), so the outcome has to be read from
        // result().
        find.cmdXPOK_Click();
        return find.result() == QDialog::Accepted;
    }
    static int rowOf(const ui::FlexGrid& grid, int column, const QString& text)
    {
        // The search starts below the heading rows and stops at the topmost match. A supplier that
        // fills several rows is therefore found at its first item; -1 means no row has the text.
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            if (grid.text(r, column) == text)
                return r;
        return -1;
    }
    // What the drill-down from `row` lists: "billno qty amount" per line, the 合计 row last.
    QStringList drill(frmSummaryResult& w, int row, int qtyColumn = 9)
    {
        QStringList listed;
        w.vsf1->setCurrentRow(row);
        // The lambda fills `listed` by reference while MenuRelationReport_Click() is still
        // running, so the list is complete when that call returns.
        prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
            auto& detail = static_cast<frmGoodsInOutDetailResult&>(d);
            EXPECT_FALSE(detail.menu(QStringLiteral("MenuPrint"))->isVisible());
            EXPECT_EQ(detail.lblTip->text(), w.lblTip->text());
            const ui::FlexGrid& g = *detail.vsf1;
            // The detail grid has two heading rows, so its lines start at row 2. The amount stands
            // two columns right of the quantity, with one column between them. An empty cell still
            // leaves its separating space, which is why a total row without a bill number begins
            // with one.
            for (int r = 2; r < g.rowCount(); ++r)
                listed << g.text(r, 2) + QLatin1Char(' ') + g.text(r, qtyColumn) + QLatin1Char(' ') + g.text(r, qtyColumn + 2);
            return int(QDialog::Rejected);
        });
        w.MenuRelationReport_Click();
        return listed;
    }
};

TEST_F(SummaryWindowsTest, EachEntryMemberOpensItsDialogAsItsSettingsSay)
{
    Session s = session();
    // February of a leap year: the sales dialogs have to work out the 29th as the last day, and
    // the period differs from the current month that the other dialogs propose.
    s.gCurrentYear = 2024;
    s.gCurrentPeriod = 2;
    s.gItemAllName = QStringLiteral("物料");
    publishSession(s);
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QString monthStart = thisMonth.toString(Qt::ISODate);
    // Every summary runs to the month's last day, not to today.
    const QString monthEnd = thisMonth.addMonths(1).addDays(-1).toString(Qt::ISODate);
    // The first word of `seen` is the dialog's object name, which also selects the handler below.
    // A "-" stands for a dialog without Check1.
    const struct {
        bool (clsReport::*member)(const QString&);
        QString seen;
    } cases[] = {
        {&clsReport::report1, "frmFind1 供应商采购汇总表 物料代码： 供应商代码: - " + monthStart + " " + monthEnd + " 全部"},
        {&clsReport::report3, "frmFind3 入库汇总表 物料代码： 供应商代码: 按供应商汇总 " + monthStart + " " + monthEnd + " 全部"},
        {&clsReport::report5, "frmFind5 出库汇总表 物料代码： 部门代码: - " + monthStart + " " + monthEnd + " 全部"},
        {&clsReport::report7, "frmFind7 客户产品销售汇总表 产品代码: 客户代码: - 2024-02-01 2024-02-29 全部"},
        {&clsReport::report9, "frmFind9 产品销售汇总表 产品代码: 客户代码: 按客户汇总 2024-02-01 2024-02-29 全部"},
    };
    for (const auto& c : cases) {
        clsReport reports;
        QString seen;
        prompts.onDialog(c.seen.section(QLatin1Char(' '), 0, 0), [&](QDialog& d) {
            auto& find = static_cast<frmSummaryFind&>(d);
            seen = QStringList{d.objectName(), d.windowTitle(), find.Label5->text(), find.Label7->text(),
                               find.Check1 ? find.Check1->text() : QStringLiteral("-"), find.DTPicker1->isoText(),
                               find.DTPicker2->isoText(), find.PC1->currentText()}
                       .join(QLatin1Char(' '));
            return int(QDialog::Rejected);
        });
        // The handler rejects the dialog, so the member returns false although its code was right;
        // `seen` proves that the dialog did open.
        EXPECT_FALSE((reports.*c.member)(QString::fromLatin1(IclsReport::SummaryReportCode)));
        EXPECT_EQ(seen, c.seen);
        EXPECT_FALSE((reports.*c.member)(QStringLiteral("wrong")));
    }

    // Without an accounting month the sales dialogs propose this calendar month.
    s.gCurrentYear = s.gCurrentPeriod = 0;
    publishSession(s);
    reportModule().refresh();
    // The proposed dates are read straight after construction, so the changed session has to be
    // published and the module refreshed before this window exists.
    frmSummaryResult sales(Kind::ProductSales);
    const QDate first = QDate::fromString(monthStart, Qt::ISODate);
    EXPECT_EQ(sales.findDialog().DTPicker1->date(), first);
    EXPECT_EQ(sales.findDialog().DTPicker2->date(), first.addMonths(1).addDays(-1));
}

TEST_F(SummaryWindowsTest, OkRunsIntoTheWindowWithItsTemplateTipAndColumns)
{
    january();
    frmSummaryResult w(Kind::Inbound);
    frmSummaryFind& find = w.findDialog();
    // The start lies one day after the end, which must stop the run before it touches the window:
    // the grid keeps its single heading row.
    find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
    find.DTPicker2->setIsoText(QStringLiteral("2026-01-31"));
    find.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("起始日期应小于或等于截止日期!"));
    EXPECT_NE(find.result(), QDialog::Accepted);
    EXPECT_EQ(w.vsf1->rowCount(), 1);

    // Box 2 is the lower end of the supplier range. The leading blank has to be trimmed, since the
    // tip reads 大于等于S1; with no upper end given, the range stays open.
    find.txt[2]->setText(QStringLiteral(" S1"));
    ASSERT_TRUE(runJanuary(w, false));
    EXPECT_EQ(w.reportId(), 110);
    EXPECT_TRUE(w.vsf1->isColumnHidden(4));
    EXPECT_TRUE(w.vsf1->isColumnHidden(0));
    EXPECT_EQ(w.lblTip->text(), QStringLiteral("起始日期：2026-01-01 截止日期：2026-01-31\n货品代码: 全部  供应商代码: 大于等于S1"));
    EXPECT_EQ(w.vsf1->text(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(w.vsf1->text(1, 6), QStringLiteral("7")) << "the supplier range limits the lines of either mode";

    // runJanuary() leaves the supplier box alone, so S1 still limits this run; only the grouping
    // changes, and with it the template number and column 4.
    ASSERT_TRUE(runJanuary(w, true));
    EXPECT_EQ(w.reportId(), 102);
    EXPECT_FALSE(w.vsf1->isColumnHidden(4));
    EXPECT_EQ(w.vsf1->text(1, 4), QStringLiteral("供应商甲"));
    EXPECT_EQ(w.vsf1->text(w.vsf1->rowCount() - 1, 1), QStringLiteral("合计"));
    EXPECT_EQ(w.vsf1->rowBackground(w.vsf1->rowCount() - 1), QColor(251, 233, 138));
    EXPECT_EQ(w.vsf1->columnFormat(8), QStringLiteral("#,###0.00"));
    EXPECT_EQ(w.vsf1->text(0, w.vsf1->columnCount() - 1), QStringLiteral("供应商代码")) << "the hidden key's header";
}

// An export writes the columns the window shows: by goods alone no supplier column and no
// supplier code, by goods and supplier the supplier with its name.
TEST_F(SummaryWindowsTest, AnExportWritesTheColumnsTheWindowShows)
{
    january();
    frmSummaryResult w(Kind::Inbound);
    // The name is given without an extension; the export adds .xlsx itself, as the path opened
    // below shows.
    const QString path = QDir(folder()).filePath(QStringLiteral("入库汇总表"));
    const struct {
        bool byPartner;
        QStringList headings;
    } cases[] = {
        {false, {QStringLiteral("货品代码"), QStringLiteral("货品名称"), QStringLiteral("规格型号"), QStringLiteral("计量单位"),
                 QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}},
        {true, {QStringLiteral("货品代码"), QStringLiteral("货品名称"), QStringLiteral("规格型号"), QStringLiteral("供应商"),
                QStringLiteral("计量单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(runJanuary(w, c.byPartner));
        prompts.answerFile(path);
        ASSERT_TRUE(w.exportToExcel());
        sheet::XlsxReader reader;
        ASSERT_TRUE(reader.open(path + QStringLiteral(".xlsx")));
        const std::optional<sheet::SheetTable> sheet = reader.sheet(reader.sheetNames().value(0));
        ASSERT_TRUE(sheet);
        // The whole heading row is compared, so a hidden column that slipped into the file would
        // fail here as surely as a missing one.
        EXPECT_EQ(sheet->rows().at(0), c.headings) << c.byPartner;
        // Grid column 0 is hidden, so the sheet's first column holds grid column 1.
        EXPECT_EQ(sheet->rows().at(1).value(0), w.vsf1->text(1, 1)) << c.byPartner;
        // Both cases write to the same path; without the removal the second could read the first
        // one's file.
        QFile::remove(path + QStringLiteral(".xlsx"));
    }
}

TEST_F(SummaryWindowsTest, AFailedRunKeepsThePreviousResultAndSaysWhy)
{
    january();
    frmSummaryResult w(Kind::SupplierPurchase);
    ASSERT_TRUE(runJanuary(w));
    const int rows = w.vsf1->rowCount();
    const QString tip = w.lblTip->text();
    db::ServerRoles::dropCostMask(db());
    // Without this view the next run's query fails, after a first run has already filled the
    // window.
    db().execute(QStringLiteral("DROP VIEW vGIn"));
    // A start date other than the first run's makes an early update visible: had the failed run
    // stored its entries, the tip or beginDate would show December.
    w.findDialog().DTPicker1->setIsoText(QStringLiteral("2025-12-01"));
    w.findDialog().cmdXPOK_Click();
    EXPECT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(w.vsf1->rowCount(), rows);
    EXPECT_EQ(w.lblTip->text(), tip);
    EXPECT_EQ(w.texts().beginDate, QStringLiteral("2026-01-01"));
}

TEST_F(SummaryWindowsTest, DrillDownsListExactlyTheItemsLinesOfTheRunsDates)
{
    january();
    // Gives bill 20 a warehouse and a batch number, so that the sales drill-down further down has
    // something to show in those two columns.
    db().executeScript(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (9301, 'W1', '成品库');"
                                      "UPDATE icstockbill SET fstockid1 = 9301 WHERE finterid = 20;"
                                      "UPDATE icstockbillentry SET fbatchno = 'P1' WHERE finterid = 20 AND fentryid = 1;"));
    frmSummaryResult purchases(Kind::SupplierPurchase);
    ASSERT_TRUE(runJanuary(purchases));
    // The purchases of A1 (not A10) from 供应商甲 in January, unaudited included; nothing else.
    const int a1 = rowOf(*purchases.vsf1, 1, QStringLiteral("供应商甲"));
    // Two bills, 4 + 2 = 6. B0002 has no amount, so its cell is empty and the total stays at the
    // 10 of B0001.
    EXPECT_EQ(drill(purchases, a1, 9), (QStringList{"B0001 4 10", "B0002 2 ", " 6 10"}));
    // Subtotal and 合计 rows have no item: no window opens.
    for (int row : {a1 + 2, purchases.vsf1->rowCount() - 1}) {
        // Two rows below A1 comes the supplier's subtotal. No handler is registered for these
        // clicks, so a window that opened would turn up in prompts.unexpected().
        purchases.vsf1->setCurrentRow(row);
        purchases.MenuRelationReport_Click();
    }
    EXPECT_TRUE(prompts.unexpected().isEmpty());

    frmSummaryResult sales(Kind::CustomerSales);
    ASSERT_TRUE(runJanuary(sales));
    sales.vsf1->setCurrentRow(rowOf(*sales.vsf1, 1, QStringLiteral("客户甲")));
    QStringList cells;
    prompts.onDialog(QStringLiteral("frmGoodsInOutDetailResult"), [&](QDialog& d) {
        const ui::FlexGrid& g = *static_cast<frmGoodsInOutDetailResult&>(d).vsf1;
        EXPECT_EQ(g.columnCount(), 18);
        EXPECT_EQ(g.text(1, 7), QStringLiteral("批号"));
        EXPECT_EQ(g.text(1, 9), QStringLiteral("仓库"));
        for (int r = 2; r < g.rowCount(); ++r) {
            QStringList row;
            // Columns 15 to 17 are quantity, price and amount. The line shows a price of 0, while
            // the total row shows 3.33, which is 10 / 3.
            for (int c : {2, 7, 9, 11, 15, 16, 17})
                row << g.text(r, c);
            cells << row.join(QLatin1Char('|'));
        }
        return int(QDialog::Rejected);
    });
    sales.MenuRelationReport_Click();
    // Sales of A1 to 客户甲 only: the cancelled bill, other customers and the purchases left out.
    EXPECT_EQ(cells, (QStringList{"B0020|P1|成品库||3|0|10", "||||3|3.33|10"}));
}

TEST_F(SummaryWindowsTest, FirstPagesPrintThroughEachTemplateAtTheGridsProportions)
{
    january();
    const struct {
        Kind kind;
        bool byPartner;
        int id;
        QStringList texts;
    } cases[] = {
        {Kind::SupplierPurchase, true, 100, {"供应商采购汇总表", "供应商代码：  全部", "供应商甲(小计)", "合计", "制表人： 管理员"}},
        {Kind::Inbound, true, 102, {"入库汇总表", "起始日期： 2026-01-01", "供应商乙", "合计"}},
        {Kind::Inbound, false, 110, {"入库汇总表", "截止日期： 2026-01-31", "A10", "合计"}},
        {Kind::Outbound, true, 104, {"出库汇总表", "部门代码：", "生产部(小计)", "合计"}},
        {Kind::CustomerSales, true, 106, {"客户产品销售汇总表", "毛利润", "客户甲(小计)", "合计"}},
        {Kind::ProductSales, true, 108, {"产品销售汇总表", "销售单价", "客户乙", "合计"}},
        {Kind::ProductSales, false, 111, {"产品销售汇总表", "销售金额", "A2", "合计"}},
    };
    for (const auto& c : cases) {
        frmSummaryResult w(c.kind);
        ASSERT_TRUE(runJanuary(w, c.byPartner));
        ASSERT_EQ(w.reportId(), c.id);
        // Widening one column before the report is created makes the proportions unusual, so a
        // page printed at fixed template widths would fail the comparison below.
        w.vsf1->setColumnWidthTwips(2, 2600);
        std::unique_ptr<rk::Report> report = w.createReport();
        const QString name = QStringLiteral("report-%1").arg(c.id);
        const QString pdf = QDir(folder()).filePath(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->exportPdf(pdf));
        // The separator keeps an expected text from matching across two neighbouring pieces of the
        // page.
        const QString page = report->pageTexts(1).join(QLatin1Char('|'));
        for (const QString& text : c.texts)
            EXPECT_TRUE(page.contains(text)) << c.id << ": " << text.toStdString() << " in " << page.toStdString();
        // Visible grid column n prints in template column n: scaled alike, or at the grid's
        // own width for the sales summaries.
        const bool asGrid = summarySettings(c.kind).salesDrillDown;
        double ratio = 0;
        int n = 0;
        for (int col = 0; col < w.vsf1->columnCount(); ++col) {
            if (w.vsf1->isColumnHidden(col))
                continue;
            // `n` counts visible columns only. For Inbound by goods alone, columns 0 and 4 are
            // hidden, so grid column 5 is compared with template column 4.
            ++n;
            // The first visible column sets the scale, and the others must match it within 0.01.
            // The cast keeps the division from being cut to a whole number.
            const double r = double(report->columnWidth(n)) / w.vsf1->columnWidthTwips(col);
            if (n == 1)
                ratio = r;
            if (asGrid)
                EXPECT_EQ(report->columnWidth(n), w.vsf1->columnWidthTwips(col)) << c.id << " column " << n;
            else
                EXPECT_NEAR(r, ratio, 0.01) << c.id << " column " << n;
        }
        // A template may have more fields than the grid has visible columns, but not fewer.
        EXPECT_EQ(report->fieldCount() >= n, true) << c.id;
        testing_support::pdfPageToPng(pdf, name);
    }
}

TEST_F(SummaryWindowsTest, WidthsAreKeptOnlyByAWindowThatWasShown)
{
    january();
    // Counts afresh at each call, so it can be compared before and after a window closes.
    const auto stored = [this] {
        return db().scalar(QStringLiteral("SELECT count(*) FROM t_GS_tableInfo WHERE ftablename = 'RfrmResult5' AND ftype = 1")).toInt();
    };
    {
        frmSummaryResult hidden(Kind::Outbound);
        ASSERT_TRUE(runJanuary(hidden));
        hidden.vsf1->setColumnWidthTwips(3, 3333);
        hidden.reject();
    }
    EXPECT_EQ(stored(), 0);
    {
        frmSummaryResult shown(Kind::Outbound);
        // Showing the window is the one difference from the block above; both change the same
        // width and close through reject().
        shown.show();
        ASSERT_TRUE(runJanuary(shown));
        shown.vsf1->setColumnWidthTwips(3, 3333);
        shown.reject();
    }
    EXPECT_EQ(stored(), 10);
    frmSummaryResult again(Kind::Outbound);
    // No query is run here: the stored width has to come back with the window itself.
    again.show();
    EXPECT_EQ(again.vsf1->columnWidthTwips(3), 3333);
    again.reject();
}

TEST_F(SummaryWindowsTest, ACancelledPickLeavesTheBoxAsItWas)
{
    frmSummaryResult w(Kind::SupplierPurchase);
    CodeBox* box = w.findDialog().txt[2];
    box->setText(QStringLiteral("S9"));
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog&) { return int(QDialog::Rejected); });
    box->pickCode();
    EXPECT_EQ(box->text(), QStringLiteral("S9"));
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& d) {
        auto& list = static_cast<basedata::frmItemList&>(d);
        // Looks the row up by item id 43, whose code is the 01 expected below.
        list.list()->setCurrentRow(list.rowOf(43));
        list.confirm();
        // Passes on whatever confirm() set, so a confirmation that did not go through would not
        // count as a pick.
        return d.result();
    });
    box->pickCode();
    EXPECT_EQ(box->text(), QStringLiteral("01")) << "a supplier of the demonstration set";
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog&) { return int(QDialog::Rejected); });
    // F7 opens the same list from the keyboard; it is rejected here, so the code stays and ends up
    // selected.
    QTest::keyClick(box, Qt::Key_F7);
    EXPECT_EQ(box->selectedText(), QStringLiteral("01")) << "F7 leaves the whole code selected";
}

} // namespace
