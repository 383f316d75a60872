/*
 * Drives the current stock window as an operator would and reads the result from its grid, status
 * panels and printed report. SetUp() writes the stock before a window is created, and each test
 * opens its own window on it. The tree, the find boxes, the warehouse box and the check box each
 * refill the same grid, so codes() or placedRows() after an action shows what it listed. Printing
 * takes its rows and widths from that grid.
 */
#include "basedata/frmItemList.h"
#include "common/listwindow/ListPrinter.h"
#include "modules/currentstock/frmTimeStock2.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/widgets/KeyedTree.h"
#include "platform/ui/widgets/StatusPanels.h"
#include "tests/modules/currentstock/TimeStockFixture.h"
#include "tests/support/PdfPages.h"

#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <functional>
#include <optional>

namespace {

class frmTimeStock2Test : public TimeStockFixture {
protected:
    void SetUp() override
    {
        TimeStockFixture::SetUp();
        // Four items are listed: 1500 + 3 + 2000 + 12 = 3515 for 30 + 10 + 60 + 78 = 178. Item 28
        // has no quantity, so neither its row nor its 12.5 appears.
        setStock({{13, 1500, 30}, {14, 3, 10}, {21, 2000, 60}, {28, 0, 12.5}, {34, 12, 78}});
    }
    // Reads column 1 from below the heading row, so the totals row is included as 合计. Column 1 is
    // the code only in the per-item layout; by warehouse it is the warehouse name, which
    // placedRows() is for.
    static QStringList codes(const frmTimeStock2& w)
    {
        QStringList list;
        for (int r = 1; r < w.vsf1->rowCount(); ++r)
            list << w.vsf1->text(r, 1);
        return list;
    }
    // The set keeps all its kinds, with 6 of 0101 at 12 lying 3 in 甲仓 and 3 in 乙仓, and 3 of
    // 0102 at 10 in 甲仓.
    void keepTwoWarehouses()
    {
    Session s = session();
    // The default warehouse is published before the tests open the window that should offer the
    // warehouse controls; a window opened without it hides 按仓库显示.
    s.gDefaultStockId = 801;
    publishSession(s);
    setStock({{13, 6, 12}, {14, 3, 10}});
    db().execute(QStringLiteral("DELETE FROM tblStock"));
    db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (801, 'A', '甲仓'), (802, 'B', '乙仓')"));
    // This table gets quantities only; the amounts stay with the item in tblTimeStock. The
    // quantities add up to the item's own: 3 + 3 = 6 for item 13, and 3 for item 14.
    db().execute(QStringLiteral("DELETE FROM tblWarehouseStock"));
    db().execute(QStringLiteral("INSERT INTO tblWarehouseStock (fitemid, fstockid, fqty) VALUES (13, 801, 3), (13, 802, 3), (14, 801, 3)"));
    }
    // Per row: warehouse, code, quantity and amount.
    static QStringList placedRows(const frmTimeStock2& w)
    {
        QStringList rows;
        // The column numbers are those of the per-warehouse layout. The totals row has no code,
        // which leaves two spaces after 合计 in the expected texts.
        for (int r = 1; r < w.vsf1->rowCount(); ++r)
            rows << QStringList{w.vsf1->text(r, 1), w.vsf1->text(r, 2), w.vsf1->text(r, 6), w.vsf1->text(r, 9)}.join(QLatin1Char(' '));
        return rows;
    }
};

TEST_F(frmTimeStock2Test, OpensWithEveryItemInStockTheCategoryTreeAndTotals)
{
    // The second pass checks that nothing the first window leaves behind changes what the next one
    // shows.
    for (int opening = 0; opening < 2; ++opening) {
        frmTimeStock2 window;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("即时库存"));
        EXPECT_EQ(codes(window), (QStringList{"0101", "0102", "0201", "0401", "合计"}));
        // Row 2 is 0102, priced 10 / 3; row 5 is the totals row, after four items.
        EXPECT_EQ(window.vsf1->text(2, 6), QStringLiteral("3.33"));
        EXPECT_EQ(window.vsf1->text(5, 4), QStringLiteral("3515"));
        EXPECT_EQ(window.vsf1->text(5, 7), QStringLiteral("178"));
        EXPECT_EQ(window.tv1->nodeText(QStringLiteral("D0")), QStringLiteral("货品分类"));
        EXPECT_EQ(window.tv1->nodeText(QStringLiteral("D10")), QStringLiteral("五金配件"));
        EXPECT_EQ(window.tv1->parentKey(QStringLiteral("D10")), QStringLiteral("D0"));
        // The panel counts goods, so the totals row is not among the four.
        EXPECT_EQ(window.stb1->panelText(2), QStringLiteral("共4种货品"));
    }
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// While the set keeps all its kinds, 按仓库显示 lists each warehouse's quantity of an item at
// the item's unit cost: 6 at 12 lying 3 in each of two warehouses is 3 at 6 in each; 3 at 10
// lying in one is 3 at 10 there.
TEST_F(frmTimeStock2Test, AllKindsKeptListTheStockPerWarehouseAtTheItemsUnitCost)
{
    {
        // This window is closed before the set changes; the one opened afterwards must show the
        // box.
        frmTimeStock2 window;
        EXPECT_TRUE(window.chkWarehouse->isHidden());
    }
    keepTwoWarehouses();
    frmTimeStock2 window;
    EXPECT_FALSE(window.chkWarehouse->isHidden());
    window.chkWarehouse->setChecked(true);
    // The rows do not follow the warehouse numbers: 乙仓 is B and still comes before 甲仓, which is A.
    // The totals are 3 + 3 + 3 = 9 and 6 + 6 + 10 = 22.
    EXPECT_EQ(placedRows(window), (QStringList{QStringLiteral("乙仓 0101 3 6"), QStringLiteral("甲仓 0101 3 6"), QStringLiteral("甲仓 0102 3 10"),
                                 QStringLiteral("合计  9 22")}));
    window.chkWarehouse->setChecked(false);
    EXPECT_EQ(codes(window), (QStringList{"0101", "0102", "合计"}));

    // A warehouse chosen lists its stock only, whether or not 按仓库显示 is ticked: 乙仓 holds
    // 3 of 0101 at 2 a unit.
    EXPECT_FALSE(window.cboWarehouse->isHidden());
    window.cboWarehouse->setCurrentIndex(window.cboWarehouse->findText(QStringLiteral("乙仓")));
    EXPECT_EQ(placedRows(window), (QStringList{QStringLiteral("乙仓 0101 3 6"), QStringLiteral("合计  3 6")}));
    // The first entry stands for all warehouses. With 按仓库显示 unticked the list returns to one row
    // per item, and codes() reads column 1 as the code again.
    window.cboWarehouse->setCurrentIndex(0);
    EXPECT_EQ(codes(window), (QStringList{"0101", "0102", "合计"}));
}

// The arrow keys in the tree list a category's stock as a click on it does.
TEST_F(frmTimeStock2Test, TheListFollowsTheTreeByKeyboard)
{
    frmTimeStock2 window;
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so the test waits before it sets focus
    // and sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.tv1->setFocus(Qt::TabFocusReason);
    const QStringList all = codes(window);
    QTest::keyClick(window.tv1, Qt::Key_Down);
    const QString category = window.tv1->selectedKey();
    // The selection must have left the root, or the comparisons below would say nothing about a
    // category.
    ASSERT_NE(category, QStringLiteral("D0"));
    const QStringList shown = codes(window);
    EXPECT_LT(shown.size(), all.size());
    // Listing the same category directly must change nothing: the key press has already done the
    // same work.
    window.nodeChanged(category);
    EXPECT_EQ(codes(window), shown) << "as a click lists it";
    QTest::keyClick(window.tv1, Qt::Key_Up);
    EXPECT_EQ(codes(window), all);
}

// The window opens in its code box with the text selected, so a code typed replaces it; Enter
// goes from box to box and in the last one finds.
TEST_F(frmTimeStock2Test, TheWindowOpensInTheCodeBoxAndEnterInTheLastBoxFinds)
{
    frmTimeStock2 window;
    // Set before the window is shown, so that opening it finds text to select. Were it not
    // selected, the typed 0201 would be added to 01 instead of replacing it.
    window.txt[0]->setText(QStringLiteral("01"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.txt[0]);
    QTest::keyClicks(window.txt[0], QStringLiteral("0201"));
    EXPECT_EQ(window.txt[0]->text(), QStringLiteral("0201"));
    for (int box = 1; box < int(window.txt.size()); ++box) {
        // The key goes to whichever box has the focus, so each step relies on the move before it.
        // Five rows are the full list, four items and the totals.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.txt[box]);
        EXPECT_EQ(codes(window).size(), 5) << "nothing is found before the last box";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(codes(window), (QStringList{"0201", "合计"}));
}

TEST_F(frmTimeStock2Test, ANodeClickListsItsCategoryAndFindUsesTheBoxesTogether)
{
    frmTimeStock2 window;
    // A tree key is the letter D and the category's id; D0 is the root and lists everything.
    window.nodeChanged(QStringLiteral("D9"));
    EXPECT_EQ(codes(window), (QStringList{"0101", "0102", "合计"}));
    window.nodeChanged(QStringLiteral("D0"));
    EXPECT_EQ(codes(window).size(), 5);

    // The blanks around the code must not count, or no code would match. Of the two codes starting
    // with 01, only 0102 has 电容 in its name.
    window.txt[0]->setText(QStringLiteral(" 01 "));
    window.txt[1]->setText(QStringLiteral("电容"));
    window.cmdFind_Click();
    EXPECT_EQ(codes(window), (QStringList{"0102", "合计"}));
    // Quote and percent sign are searched for as ordinary characters. The empty list and the
    // absence of any message below show that the statement ran and simply found nothing.
    window.txt[1]->setText(QStringLiteral("'%"));
    window.cmdFind_Click();
    EXPECT_EQ(codes(window), QStringList()) << "nothing matches; no totals row";
    EXPECT_TRUE(prompts.messages().isEmpty());

    window.cmdClear_Click();
    for (QLineEdit* box : window.txt)
        EXPECT_TRUE(box->text().isEmpty());
    // The list was already empty after the last search; a refill would have brought all five rows
    // back.
    EXPECT_TRUE(codes(window).isEmpty()) << "clearing does not refill";
}

TEST_F(frmTimeStock2Test, ThePickerFillsCodeAndNameAndTheModelBoxHasNone)
{
    frmTimeStock2 window;
    // The handler stands in for the operator while the picker is open: it selects the row of item
    // 21, confirms, and returns the dialog's result. The cast relies on the dialog registered
    // under this name being a frmItemList.
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& dialog) {
        auto& list = static_cast<basedata::frmItemList&>(dialog);
        list.list()->setCurrentRow(list.rowOf(21));
        list.confirm();
        return dialog.result();
    });
    // Asked from the name box, the choice still fills both boxes, code and name.
    window.getBasicInfoB(1);
    EXPECT_EQ(window.txt[0]->text(), QStringLiteral("0201"));
    EXPECT_EQ(window.txt[1]->text(), QStringLiteral("螺丝"));

    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& dialog) { return int(QDialog::Rejected); });
    window.getBasicInfoB(0);
    EXPECT_EQ(window.txt[0]->text(), QStringLiteral("0201")) << "closed without a choice: unchanged";

    window.show();
    window.txt[2]->setText(QStringLiteral("M3"));
    window.txt[2]->setFocus();
    // The model box has no list to choose from; F7 there leaves its text in place and selected.
    QTest::keyClick(window.txt[2], Qt::Key_F7);
    EXPECT_EQ(window.txt[2]->selectedText(), QStringLiteral("M3"));
}

TEST_F(frmTimeStock2Test, WidthsAreStoredAtCloseAndRestoredAtTheNextOpening)
{
    {
        frmTimeStock2 window;
        window.show();
        window.vsf1->setColumnWidthTwips(2, 3210);
        // Closing the window is what stores the widths, so it comes before the query below and
        // before the second window.
        window.reject();
    }
    // The row with fsequence 2 is not that of grid column 2: it holds 1500, while column 2 was set
    // to 3210 and comes back as 3210 below.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fwidth FROM t_GS_tableInfo WHERE ftablename = 'frmTimeStock2' "
                                         "AND ftype = 0 AND fsequence = 2")).toInt(), 1500);
    frmTimeStock2 window;
    window.show();
    EXPECT_EQ(window.vsf1->columnWidthTwips(2), 3210);
    window.chkType->setChecked(false);
    // A child of a window not yet shown is never visible, so this check means something only after
    // show().
    EXPECT_FALSE(window.tv1->isVisible());
    window.resize(1200, 700);
    saveScreenshot(window, QStringLiteral("timestock-browse.png"));
}

TEST_F(frmTimeStock2Test, PrintingFeedsTheListAsShownThroughTemplateSixty)
{
    frmTimeStock2 window;
    window.nodeChanged(QStringLiteral("D9"));
    window.vsf1->setColumnWidthTwips(2, 3000);
    rk::Report* report = window.printer().prepare();
    ASSERT_TRUE(report);
    report->generate();
    // Two items of the category and the totals row: the report prints the grid's rows, not a query
    // of its own.
    ASSERT_EQ(report->recordCount(), 3);
    EXPECT_TRUE(window.stb1->panelText(1).isEmpty()) << "the set holds template 60";
    EXPECT_EQ(report->title(), QStringLiteral("即时库存"));
    EXPECT_TRUE(report->footerText(2).endsWith(QStringLiteral(" 管理员")));
    const QStringList page = report->pageTexts(1);
    EXPECT_TRUE(page.contains(QStringLiteral("合计")));
    EXPECT_TRUE(page.contains(QStringLiteral("贴片电阻")));
    // The list is searched for a whole text equal to 13, so the digits inside a longer text would
    // not count.
    EXPECT_FALSE(page.contains(QStringLiteral("13"))) << "the hidden item id is never printed";
    // Column 2 was widened to twice column 1 on screen, and so it prints.
    EXPECT_NEAR(double(report->columnWidth(2)) / report->columnWidth(1), 2.0, 0.01);

    // Twelve twips make one pixel, which is 1440 / 12 = 120 pixels to the inch. The painter is
    // scaled by the same factor, so renderPage() can draw in twips.
    QImage image(report->pageSizeTwips(1) / 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(1.0 / 12, 1.0 / 12);
    report->renderPage(painter, 1);
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    dir.mkpath(QStringLiteral("."));
    EXPECT_TRUE(image.save(dir.filePath(QStringLiteral("timestock-print-page1.png"))));

    // Without the stored template the print must still succeed: prepare() falls back to a default
    // one and says so in the panel that was empty above.
    db().execute(QStringLiteral("DELETE FROM tblReportPrint WHERE finterid = 60"));
    ASSERT_TRUE(window.printer().prepare());
    EXPECT_EQ(window.stb1->panelText(1), QStringLiteral("未找到报表打印模板，已使用默认模板。"));
    // The report is fetched from the printer again, since prepare() has run a second time after
    // the first pointer was taken.
    window.printer().report()->generate();
    EXPECT_EQ(window.printer().report()->recordCount(), 3);
}

// 即时库存 by warehouse prints ten headings over its ten columns: read back from the PDF, each
// figure of 乙仓's row of 0101 (3 at 2 a unit, 6.00, kept between 5 and 50) stands in the column
// of its heading, and nothing prints as "###".
TEST_F(frmTimeStock2Test, PrintedByWarehouseEachFigureStandsUnderItsHeading)
{
    keepTwoWarehouses();
    // Model and limits are given values of their own, so each can be found in the print. This
    // happens before the window opens and reads the goods.
    db().execute(QStringLiteral("UPDATE icitem SET fmodel = 'M-13', fMinQty = 5, fMaxQty = 50 WHERE fitemid = 13"));
    const db::Recordset item = db().query(QStringLiteral("SELECT fname, funit FROM icitem WHERE fitemid = 13"));
    frmTimeStock2 window;
    window.chkWarehouse->setChecked(true);
    rk::Report* report = window.printer().prepare();
    ASSERT_TRUE(report);
    const QString pdf = QDir(folder()).filePath(QStringLiteral("stock-by-warehouse.pdf"));
    ASSERT_TRUE(report->exportPdf(pdf));
    const QList<testing_support::PdfWord> words = testing_support::pdfWords(pdf);
    ASSERT_FALSE(words.isEmpty()) << "pdftotext reads the print";
    testing_support::pdfPageToPng(pdf, QStringLiteral("stock-by-warehouse"));

    // The printed columns, in points from the page's left edge.
    QList<double> edges{report->tmpl().page.margins.left() / 20.0};
    // Widths are in twips, 20 to a point: a column of 1500 is 75 points wide. Column n lies
    // between edges n - 1 and n, so there is one edge more than there are columns.
    for (int n = 1; n <= report->columnCount(); ++n)
        edges << edges.last() + report->columnWidth(n) / 20.0;
    // Places a word by its centre, so left, right and centred cells are treated alike. Gives the
    // column counted from 1, or 0 for a word outside all of them.
    const auto columnAt = [&](const testing_support::PdfWord& w) {
        for (int n = 1; n < edges.size(); ++n)
            if (w.box.center().x() >= edges.at(n - 1) && w.box.center().x() < edges.at(n))
                return n;
        return 0;
    };
    // Finds the first word with exactly this text that also meets the condition. Short figures
    // such as 3 or 5 may stand elsewhere on the page, so the text alone is not enough.
    const auto first = [&](const QString& text, const std::function<bool(const testing_support::PdfWord&)>& also) {
        for (const testing_support::PdfWord& w : words)
            if (w.text == text && also(w))
                return std::optional<testing_support::PdfWord>(w);
        return std::optional<testing_support::PdfWord>();
    };
    // The warehouse name marks the row: the heights of the other words are measured against it.
    const std::optional<testing_support::PdfWord> row = first(QStringLiteral("乙仓"), [](const auto&) { return true; });
    ASSERT_TRUE(row);
    // Words of one printed line may differ slightly in height, so centres within 2 points count as
    // the same row.
    const auto onRow = [&](const testing_support::PdfWord& w) { return std::abs(w.box.center().y() - row->box.center().y()) < 2; };
    const auto above = [&](const testing_support::PdfWord& w) { return w.box.bottom() <= row->box.top(); };
    // The price is 12 / 6 = 2 and the amount 3 * 2, printed with two decimals although the grid's
    // own text is 6.
    const struct { QString heading; QString shown; } cells[] = {
        {QStringLiteral("仓库"), QStringLiteral("乙仓")},       {QStringLiteral("货品代码"), QStringLiteral("0101")},
        {QStringLiteral("货品名称"), item.row(0).at(0).toString()}, {QStringLiteral("规格型号"), QStringLiteral("M-13")},
        {QStringLiteral("数量"), QStringLiteral("3")},          {QStringLiteral("计量单位"), item.row(0).at(1).toString()},
        {QStringLiteral("单价"), QStringLiteral("2")},          {QStringLiteral("金额"), QStringLiteral("6.00")},
        {QStringLiteral("最低库存"), QStringLiteral("5")},      {QStringLiteral("最高库存"), QStringLiteral("50")},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.heading.toStdString());
        const std::optional<testing_support::PdfWord> heading = first(c.heading, above);
        const std::optional<testing_support::PdfWord> shown = first(c.shown, onRow);
        ASSERT_TRUE(heading);
        ASSERT_TRUE(shown) << c.shown.toStdString();
        // Without this, a heading and a figure both outside the columns would each give 0 and pass
        // as equal.
        EXPECT_GT(columnAt(*heading), 0);
        EXPECT_EQ(columnAt(*shown), columnAt(*heading)) << c.shown.toStdString();
    }
    for (const testing_support::PdfWord& w : words)
        EXPECT_NE(w.text, QStringLiteral("###"));
}

} // namespace
