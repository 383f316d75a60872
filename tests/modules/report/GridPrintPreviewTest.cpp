/*
 * Checks the path from a FlexGrid through the print preview to a paged document, and the page
 * margins kept in tblPrintInfo under a print id. The preview takes its settings by that id when
 * printReport runs and writes them back on close, so the stored rows are counted only after
 * closing. The document is read as page texts, which lets the tests check headers, page numbers
 * and figures without a printer.
 */
#include "modules/report/PrintMargins.h"
#include "modules/report/frmReportPrint.h"
#include "platform/report/GridDocument.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/modules/report/ReportFixture.h"

#include <QStatusBar>

namespace {

class GridPrintPreviewTest : public reporttest::ReportFixture {};

TEST_F(GridPrintPreviewTest, MarginsDefaultPerPrintIdAndAreStoredOnClose)
{
    // An id with no stored row yields the default settings.
    EXPECT_EQ(printmargins::getMargin(db(), 104), PageSettings());
    const PageSettings wide{300, 400, 900, 800, 1};
    printmargins::saveSetupInfo(db(), 102, wide);
    // Saving the same id twice must replace its row, hence the count of 1 below.
    printmargins::saveSetupInfo(db(), 102, wide);
    EXPECT_EQ(printmargins::getMargin(db(), 102), wide);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblPrintInfo")).toInt(), 1);

    ui::FlexGrid grid;
    grid.setFixedRows(1);
    grid.setColumnCount(3);
    grid.setText(0, 1, QStringLiteral("代码"));
    grid.setText(0, 2, QStringLiteral("名称"));
    // The leading tab skips column 0, and both %1 markers take the same number. The 150 rows are
    // there to force a second page.
    for (int r = 0; r < 150; ++r)
        grid.appendRow(QStringLiteral("\t%1\t名称%1").arg(r));
    const QColor fixed = grid.fixedBackground();
    frmReportPrint preview;
    ASSERT_TRUE(preview.printReport(grid, QStringLiteral("存货收发明细表"), 104));
    // Print id 104 still has defaults; the wide margins belong to 102 and must not reach this
    // preview.
    EXPECT_EQ(preview.settings(), PageSettings());
    EXPECT_EQ(grid.fixedBackground(), fixed) << "the grid keeps its own colours";
    const rk::GridDocument& doc = preview.document();
    ASSERT_GE(doc.pageCount(), 2);
    for (int p = 1; p <= doc.pageCount(); ++p)
        EXPECT_TRUE(doc.pageTexts(p).contains(QStringLiteral("第 %1 页  共 %2 页").arg(p).arg(doc.pageCount())));
    EXPECT_TRUE(doc.pageTexts(1).contains(QStringLiteral("存货收发明细表")));
    preview.close();
    EXPECT_EQ(printmargins::getMargin(db(), 104), PageSettings());
    // Closing stored 104 although nothing was changed, which makes two rows with 102.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblPrintInfo")).toInt(), 2);
}

TEST_F(GridPrintPreviewTest, AnEmptyDocumentPrintsNothing)
{
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    grid.setColumnCount(0);
    frmReportPrint preview;
    // With no columns the preview still opens; it is print that returns false, and without a
    // prompt.
    ASSERT_TRUE(preview.printReport(grid, QStringLiteral("空"), 101));
    EXPECT_FALSE(preview.print());
    EXPECT_TRUE(prompts.log().isEmpty());
}

// A figure that even small does not fit its column prints "###", and the preview names the
// column to widen in the report; the others print whole.
TEST_F(GridPrintPreviewTest, ThePreviewNamesTheColumnsTooNarrowForTheirFigures)
{
    ui::FlexGrid grid;
    grid.setFixedRows(2);
    grid.setColumnCount(3);
    // Both figure columns share the upper heading, so the message has to join the two header rows
    // to tell them apart, as in 期末结存-金额.
    const QStringList top{"代码", "期末结存", "期末结存"};
    const QStringList bottom{"代码", "数量", "金额"};
    for (int c = 0; c < 3; ++c) {
        grid.setText(0, c, top[c]);
        grid.setText(1, c, bottom[c]);
    }
    grid.setColumnWidthTwips(1, 1500);
    // 300 twips is 15 points, too narrow for 26,238.5, while the 1500 of the column before it, 75
    // points, holds 38,273.5.
    grid.setColumnWidthTwips(2, 300);
    // The figures' columns carry number formats, as every report window gives them.
    grid.setColumnFormat(1, QStringLiteral("#,###.##"));
    grid.setColumnFormat(2, QStringLiteral("#,###.##"));
    grid.appendRow(QStringLiteral("A001\t38,273.5\t26,238.5"));
    frmReportPrint preview;
    ASSERT_TRUE(preview.printReport(grid, QStringLiteral("收发存汇总表"), 104));
    const QStringList texts = preview.document().pageTexts(1);
    EXPECT_TRUE(texts.contains(QStringLiteral("38,273.5"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("###"))) << texts.join(QLatin1Char('|')).toStdString();
    // No fragment of 26,238.5 may print, since a cut figure could be read as a real one. The other
    // figure, 38,273.5, does not contain 238, so it cannot upset this check.
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("238"))) << texts.join(QLatin1Char('|')).toStdString();
    const QString message = preview.statusBar()->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("期末结存-金额"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("数量"))) << message.toStdString();
    preview.close();
}

} // namespace
