/*
 * Lays a small grid out as pages and checks the texts that land on each one, then the print and
 * page setup dialogs. The fixture fills the grid, sets margins, header and footer, starts the
 * document and draws the grid through a source adapter; the tests read the pages back by number,
 * counting from 1. Expected page counts follow from A4 measured in twips, so margins, row height
 * and column width can't change without them. Dialog answers are registered before the call that
 * opens the dialog.
 */
#include "platform/report/GridDocument.h"
#include "platform/report/GridSource.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two header rows, 入库 merged over three columns, `rows` data rows of 300 twips.
void fillGrid(ui::FlexGrid& grid, int rows, int width = 1500)
{
    grid.setColumnCount(5);
    grid.setFixedRows(2);
    // Merging joins neighbours with equal text: 代码 and 名称 stand in both rows and join downwards,
    // 入库 stands in three columns and joins across.
    const QStringList top{"代码", "名称", "入库", "入库", "入库"};
    const QStringList bottom{"代码", "名称", "数量", "单价", "金额"};
    for (int c = 0; c < 5; ++c) {
        grid.setText(0, c, top[c]);
        grid.setText(1, c, bottom[c]);
        grid.setColumnWidthTwips(c, width);
        grid.setMergeDown(c, true);
    }
    grid.setMergeAcross(0, true);
    grid.setFixedBackground(QColor(174, 198, 230));
    grid.beginBulk();
    // The first arg fills every %1 and the second fills %2, so row 3 reads C3, 名3, 3, 2, 6.
    for (int r = 1; r <= rows; ++r)
        grid.appendRow(QStringLiteral("C%1\t名%1\t%1\t2\t%2").arg(r).arg(r * 2));
    grid.endBulk();
    // The header rows get 300 twips too, which makes up the 600 that rowsPerPage() subtracts.
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setRowHeightTwips(r, 300);
}

} // namespace

class reportGridDocument : public rktest::PromptedTest {
protected:
    void draw(int rows, int width = 1500)
    {
        fillGrid(grid, rows, width);
        // Left, top, right, bottom in twips. rowsPerPage() repeats the 1500 and 700, so the two
        // must change together.
        doc.setMargins(500, 1500, 500, 700);
        doc.setPageHeader(QStringLiteral("|存货收发汇总表"));
        doc.setPageFooter(QStringLiteral("第 %1 页  共 %2 页"));
        doc.startDoc();
        doc.drawGrid(*rk::gridSource(grid, true));
    }
    // Data rows that fit under the two header rows of a portrait A4 page.
    static int rowsPerPage() { return (16838 - 1500 - 700 - 600) / 300; }

    ui::FlexGrid grid;
    rk::GridDocument doc;
    QTemporaryDir dir;
};

TEST_F(reportGridDocument, ThreePagesCarryTheirNumbersAndRepeatTheHeader)
{
    // 14038 twips of body hold 46 rows of 300, so 93 rows fill two pages and leave one row for the
    // third.
    draw(2 * rowsPerPage() + 1);
    ASSERT_EQ(doc.pageCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        const QStringList texts = doc.pageTexts(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(texts.first(), QStringLiteral("存货收发汇总表"));
        EXPECT_EQ(texts.count(QStringLiteral("入库")), 1) << "merged header stays one cell";
        EXPECT_EQ(texts.count(QStringLiteral("代码")), 1);
        EXPECT_EQ(texts.last(), QStringLiteral("第 %1 页  共 3 页").arg(n));
    }
    EXPECT_TRUE(doc.pageTexts(3).contains(QStringLiteral("C%1").arg(2 * rowsPerPage() + 1)));
    EXPECT_FALSE(doc.pageTexts(2).contains(QStringLiteral("C1")));
}

TEST_F(reportGridDocument, WideGridsRunDownThenAcross)
{
    draw(rowsPerPage() + 1, 5000);
    // 10906 twips of body take two 5000-twip columns per page: 3 bands x 2 pages down.
    ASSERT_EQ(doc.pageCount(), 6);
    EXPECT_TRUE(doc.pageTexts(1).contains(QStringLiteral("C1")));
    EXPECT_TRUE(doc.pageTexts(2).contains(QStringLiteral("C%1").arg(rowsPerPage() + 1)));
    // Five columns split 2, 2, 1, and each band runs down two pages before the next starts, so 数量
    // opens page 3 and 金额 page 5.
    EXPECT_TRUE(doc.pageTexts(3).contains(QStringLiteral("数量")));
    EXPECT_FALSE(doc.pageTexts(3).contains(QStringLiteral("C1")));
    EXPECT_EQ(doc.pageTexts(3).count(QStringLiteral("入库")), 1) << "a merged cell cut by the page edge is drawn on both pages";
    EXPECT_TRUE(doc.pageTexts(5).contains(QStringLiteral("金额")));
}

TEST_F(reportGridDocument, PrintsOnlyWithPagesAndLeavesTheGridAsItWas)
{
    doc.startDoc();
    EXPECT_EQ(doc.pageCount(), 0);
    EXPECT_FALSE(doc.print(nullptr)) << "no printer dialog for an empty document";

    draw(3);
    EXPECT_EQ(grid.fixedBackground(), QColor(174, 198, 230));
    // The source reports a white header while the grid keeps its own colour.
    EXPECT_EQ(rk::gridSource(grid, true)->background(0, 1), QColor(Qt::white));
    const QString out = dir.filePath(QStringLiteral("grid.pdf"));
    prompts.onDialog(QStringLiteral("rkPrintDialog"), [&](QDialog& d) {
        static_cast<QPrintDialog&>(d).printer()->setOutputFileName(out);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(doc.print(nullptr));
    EXPECT_TRUE(QFile::exists(out));
    rktest::pdfPageToPng(out, QStringLiteral("grid-printer"));
}

TEST_F(reportGridDocument, PageSetupReadsBackMarginsAndOrientation)
{
    draw(3);
    prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [](QDialog& d) {
        QPrinter* p = static_cast<QPageSetupDialog&>(d).printer();
        p->setPageOrientation(QPageLayout::Landscape);
        // A cancelled dialog must drop the landscape set on its printer.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(doc.pageSetupDialog(nullptr));
    EXPECT_EQ(doc.orientation(), 0);
    EXPECT_EQ(doc.margins(), QMargins(500, 1500, 500, 700));
    prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [](QDialog& d) {
        QPrinter* p = static_cast<QPageSetupDialog&>(d).printer();
        p->setPageOrientation(QPageLayout::Landscape);
        p->setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(doc.pageSetupDialog(nullptr));
    EXPECT_EQ(doc.orientation(), 1);
    // 10 mm is 10 / 25.4 * 1440 = 566.9 twips, rounded to 567; 20 mm gives 1134.
    EXPECT_EQ(doc.margins(), QMargins(567, 1134, 567, 1134));
    EXPECT_EQ(doc.pageWidth(), 16838);
}
