// A report laid out for A4 landscape printed on the paper the printer dialog picks: every box
// of the page lies on the paper, the heading whole, and the page count is the one printed.
#include "platform/report/DefaultTemplates.h"
#include "platform/report/GridDocument.h"
#include "platform/report/GridSource.h"
#include "platform/report/Report.h"
#include "platform/report/Texts.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::PdfWord;

namespace {

// One paper as the dialog picks it and as the PDF should show it. The points are written by hand,
// already turned for the orientation, so they must be kept in step with the size and orientation:
// A3 landscape is 1190.6 wide and 841.9 high.
struct Paper {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    QSizeF points;   // as printed
};

// None of these is the A4 landscape of the template, so every entry makes the report lay itself
// out again. The first entry is also used by index in a later test, which needs a paper that
// differs from the template's.
const Paper kPapers[] = {
    {"A5 portrait", QPageSize::A5, QPageLayout::Portrait, {419.5, 595.3}},
    {"A4 portrait", QPageSize::A4, QPageLayout::Portrait, {595.3, 841.9}},
    {"A3 landscape", QPageSize::A3, QPageLayout::Landscape, {1190.6, 841.9}},
};

// Pairs a scripted printer dialog with a reader of the PDF it produces. A test calls
// printerPicks() before printing and hands the returned path to pagesOnPaper() afterwards, with
// the same paper both times.
class reportPaper : public rktest::PromptedTest {
protected:
    // The printer dialog answered with `paper`, printing into a PDF file.
    QString printerPicks(const Paper& paper)
    {
        const QString out = dir.filePath(QString::fromLatin1(paper.name) + QStringLiteral(".pdf"));
        // The path and the paper are captured by value because the handler runs when the dialog
        // opens, after this function has returned.
        prompts.onDialog(QStringLiteral("rkPrintDialog"), [out, paper](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            // With an output file name set, the printer writes a PDF there, which is what the
            // tests read back.
            printer->setOutputFileName(out);
            printer->setPageSize(QPageSize(paper.size));
            printer->setPageOrientation(paper.orientation);
            return int(QDialog::Accepted);
        });
        return out;
    }

    // The words of each page run together, as a reader sees the lines; every word's box is
    // checked to lie on the paper.
    static QStringList pagesOnPaper(const QString& pdf, const Paper& paper)
    {
        QStringList pages;
        for (const PdfWord& w : testing_support::pdfWords(pdf)) {
            EXPECT_GE(w.box.left(), 0.0) << paper.name << ": " << w.text.toStdString();
            EXPECT_LE(w.box.right(), paper.points.width()) << paper.name << ": " << w.text.toStdString();
            EXPECT_LE(w.box.bottom(), paper.points.height()) << paper.name << ": " << w.text.toStdString();
            // Word pages count from 1. The list grows up to the word's page, so a page without
            // words stays as an empty string if a later page has some, but one at the end is not
            // counted.
            while (pages.size() < w.page)
                pages << QString();
            // Words are joined without spaces, so any text looked for in the result must have its
            // spaces removed first.
            pages[w.page - 1] += w.text;
        }
        return pages;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(reportPaper, TheHeadingAndFooterOfATemplateLieOnThePaperPicked)
{
    for (const Paper& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        rk::Report report;
        report.setTemplate(rk::DefaultTemplates::report(68));
        // The test means something only if the template starts from another paper, so it stops
        // here should the template's orientation change.
        ASSERT_EQ(report.tmpl().page.orientation, QPageLayout::Landscape);
        report.setHeaderText(2, QStringLiteral("货品代码：0101"));
        report.setHeaderText(3, QStringLiteral("日期：2024-01-01至2024-01-31"));
        report.setFooterText(2, QStringLiteral("制表人：张三"));
        QList<QVariantList> rows;
        // The codes run from 0101 to 0160, the number padded to two digits. The 19 values follow
        // the template's columns, and the quantities agree: 10 + 5 - 3 = 12, at 1.5 each giving
        // 18.
        for (int i = 1; i <= 60; ++i)
            rows << QVariantList{1, QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("电阻"), QString(),
                                 QStringLiteral("个"), 10, 1.5, 15, 5, 1.5, 7.5, 3, 1.5, 4.5, 12, 1.5, 18, 0, 100};
        // The report asks for its records through this signal, so the handler must be connected
        // before print(). It holds its own copy of the rows.
        QObject::connect(&report, &rk::Report::fetchRecord, &report, [&report, rows] { rktest::post(report, rows); });
        const QString pdf = printerPicks(paper);
        ASSERT_TRUE(report.print());
        const QStringList pages = pagesOnPaper(pdf, paper);
        ASSERT_GE(pages.size(), 2) << "sixty lines take more than a page";
        EXPECT_TRUE(pages.first().contains(QStringLiteral("收发存汇总表"))) << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(QStringLiteral("货品代码：0101"))) << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(QStringLiteral("日期：2024-01-01至2024-01-31"))) << pages.first().toStdString();
        EXPECT_TRUE(pages.last().contains(QStringLiteral("制表人：张三"))) << pages.last().toStdString();
        // The total in each footer is compared with the number of pages found in the PDF, so a
        // count left over from the layout for the template's own paper would fail.
        for (int n = 1; n <= pages.size(); ++n)
            EXPECT_TRUE(pages[n - 1].contains(rk::texts::pageOfPages(n, int(pages.size())).remove(QLatin1Char(' '))))
                << pages[n - 1].toStdString();
    }
}

// A report window loads its template as the report starts: the paper picked still lays it out,
// every word on the paper.
TEST_F(reportPaper, ATemplateLoadedAsTheReportStartsTakesThePaperPicked)
{
    // This is the template's own paper, expected when the dialog is accepted without touching the
    // page size.
    const Paper leftAsOffered = {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, {841.9, 595.3}};
    for (const bool picks : {true, false}) {
        SCOPED_TRACE(picks);
        const Paper& paper = picks ? kPapers[0] : leftAsOffered;
        rk::Report report;
        // No template is set until print() raises this signal, so the paper chosen in the dialog
        // has to be applied to a template that arrives during the run.
        QObject::connect(&report, &rk::Report::initialize, &report, [&report] {
            report.setTemplate(rk::DefaultTemplates::report(68));
            report.setFooterText(2, QStringLiteral("制表人：张三"));
        });
        QObject::connect(&report, &rk::Report::fetchRecord, &report, [&report] {
            rktest::post(report, {QVariantList{1, QStringLiteral("0101"), QStringLiteral("电阻"), QString(), QStringLiteral("个"), 10,
                                               1.5, 15, 5, 1.5, 7.5, 3, 1.5, 4.5, 12, 1.5, 18, 0, 4321}});
        });
        QString pdf = dir.filePath(QStringLiteral("offered.pdf"));
        if (picks)
            pdf = printerPicks(paper);
        else
            prompts.onDialog(QStringLiteral("rkPrintDialog"), [pdf](QDialog& d) {
                // Only the file name is set here; size and orientation stay as the dialog offered
                // them.
                static_cast<QPrintDialog&>(d).printer()->setOutputFileName(pdf);
                return int(QDialog::Accepted);
            });
        ASSERT_TRUE(report.print());
        const QStringList pages = pagesOnPaper(pdf, paper);
        // A single record must fit one page on either paper, which also fixes the footer expected
        // below as page 1 of 1.
        ASSERT_EQ(pages.size(), 1);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Words lying within bounds don't prove the page size, so the page box is looked up in the
        // PDF itself. It holds whole points: 419.5 by 595.3 becomes 420 by 595, and A4 landscape
        // becomes 842 by 595.
        const QByteArray mediaBox = QStringLiteral("/MediaBox [0 0 %1.000000 %2.000000]")
                                        .arg(qRound(paper.points.width()))
                                        .arg(qRound(paper.points.height()))
                                        .toLatin1();
        EXPECT_TRUE(file.readAll().contains(mediaBox)) << mediaBox.toStdString();
        EXPECT_TRUE(pages.first().contains(QStringLiteral("收发存汇总表"))) << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(QStringLiteral("制表人：张三"))) << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(rk::texts::pageOfPages(1, 1).remove(QLatin1Char(' ')))) << pages.first().toStdString();
    }
}

// The page setup's paper lays the boxes out as the printer's does, and back again.
TEST_F(reportPaper, APaperSetUpAndBackLeavesTheBoxesWhereTheyWere)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(68));
    // A copy, since the page setups below change the report's own template.
    const rk::Template before = report.tmpl();
    // Two answers are queued under the same dialog name and used in order: the first pageSetup()
    // turns the page to portrait, the second back to landscape.
    for (const QPageLayout::Orientation turned : {QPageLayout::Portrait, QPageLayout::Landscape})
        prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [turned](QDialog& d) {
            static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(turned);
            return int(QDialog::Accepted);
        });
    ASSERT_TRUE(report.pageSetup(nullptr));
    // Measured after the turn to portrait, this is the narrower width that the boxes have to fit.
    // Box positions count from the left edge of the body, so they compare with it directly.
    const int body = report.tmpl().page.bodyRect().width();
    for (const rk::Band& band : report.tmpl().bands)
        for (const rk::Box& box : band.boxes)
            EXPECT_LE(box.geom.left() + box.geom.width(), body) << box.text.toStdString();
    ASSERT_TRUE(report.pageSetup(nullptr));
    // Boxes are paired by index, which relies on page setup keeping the bands and boxes in number
    // and order.
    for (size_t b = 0; b < before.bands.size(); ++b)
        for (size_t i = 0; i < before.bands[b].boxes.size(); ++i) {
            const QRect was = before.bands[b].boxes[i].geom;
            const QRect is = report.tmpl().bands[b].boxes[i].geom;
            // The widths are scaled down and up again in whole units, so a combined drift of 2 in
            // left edge and width is allowed for rounding.
            EXPECT_LE(std::abs(is.left() - was.left()) + std::abs(is.width() - was.width()), 2) << before.bands[b].boxes[i].text.toStdString();
        }
}

// A plain grid cut for A4 landscape, printed on another paper: cut anew for it, its title and
// its page numbers on the paper.
TEST_F(reportPaper, AGridIsCutAnewForThePaperPicked)
{
    for (const Paper& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        ui::FlexGrid grid;
        grid.setColumnCount(8);
        grid.setFixedRows(1);
        for (int c = 0; c < 8; ++c) {
            grid.setText(0, c, QStringLiteral("列%1").arg(c + 1));
            // Eight columns of 1900 take 15200 twips. A4 landscape leaves 16838 - 1000 = 15838
            // between the margins, so they fit side by side there, but A5 portrait is only 8390
            // wide and needs them split over several pages.
            grid.setColumnWidthTwips(c, 1900);
        }
        grid.beginBulk();
        for (int r = 1; r <= 50; ++r)
            grid.appendRow(QStringLiteral("C%1\t名%1\t1\t2\t3\t4\t5\t6").arg(r));
        grid.endBulk();
        rk::GridDocument doc;
        doc.setMargins(500, 1500, 500, 700);
        // The document is first cut for landscape; print() then has to cut it again for the paper
        // picked.
        doc.setOrientation(1);
        doc.setPageHeader(QStringLiteral("|收发存汇总表"));
        doc.setPageFooter(QStringLiteral("第 %1 页  共 %2 页"));
        doc.startDoc();
        doc.drawGrid(*rk::gridSource(grid, true));
        const QString pdf = printerPicks(paper);
        ASSERT_TRUE(doc.print(nullptr));
        // A point is 20 twips, so A4 portrait should give 595.3 * 20 = 11906; the 2 allows for
        // rounding.
        EXPECT_NEAR(doc.pageWidth(), paper.points.width() * 20, 2) << "the document takes the paper";
        const QStringList pages = pagesOnPaper(pdf, paper);
        // pageCount() is read after printing, so it must describe the new cut and not the first
        // one.
        ASSERT_EQ(pages.size(), doc.pageCount());
        for (int n = 1; n <= pages.size(); ++n) {
            EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("收发存汇总表"))) << pages[n - 1].toStdString();
            // The footer was set with spaces, which are gone here because the page's words are run
            // together.
            EXPECT_TRUE(pages[n - 1].contains(QStringLiteral("第%1页共%2页").arg(n).arg(pages.size()))) << pages[n - 1].toStdString();
        }
    }
}
