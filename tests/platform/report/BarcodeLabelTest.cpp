/*
 * Follows a barcode from the rule that judges its text to the bars read back from a finished page.
 * The first tests call the rule and the drawing code directly and measure the bars in twips, 1440
 * to the inch. The later ones post one record per label from a fetchRecord handler, export or
 * print a label template to a PDF in a temporary directory, and decode that file page by page. The
 * template, the handler and any dialog answer have to be in place before the export or print
 * starts.
 */
#include "platform/report/BarcodeDrawing.h"
#include "platform/report/BarcodeRule.h"
#include "platform/report/LabelTemplates.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/PdfBarcodes.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using rk::BarcodeRule;

namespace {

struct CheckCase {
    const char* text;
    BarcodeRule::Symbology symbology;
    // The digit the text ought to end in, not the one it does end in, so a row with a wrong last
    // digit still gives the right one here.
    int expected;   // the check digit worked out by hand; -1 for Code 128
    // True when the rule has no complaint, that is, when problem() returns an empty string.
    bool taken;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. It makes a failing case show its barcode instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.text; }

class reportBarcodeCheckDigit : public ::testing::TestWithParam<CheckCase> {};

// Sums worked out by hand, weights 3 and 1 from the digit before the check digit leftwards:
// 690123456789 → 9·3+8+7·3+6+5·3+4+3·3+2+1·3+0+9·3+6 = 128, check 2; 40063813339 → 89, check 1;
// 400638133390 → 80, check 0 (not 10); 03600029145 → 58, check 2; 9638507 → 86, check 4.
TEST_P(reportBarcodeCheckDigit, IsWorkedOutAndCheckedByTheSymbology)
{
    const CheckCase c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(BarcodeRule::symbologyOf(text), c.symbology);
    EXPECT_EQ(BarcodeRule::expectedCheckDigit(text), c.expected);
    const QString problem = BarcodeRule::problem(text);
    EXPECT_EQ(problem.isEmpty(), c.taken) << problem.toStdString();
    // A refusal over a check digit must name the digit that would be right: 6901234567890 is
    // refused with a message asking for 2. The guard on -1 leaves out the Code 128 row that is
    // refused although it has no check digit to name.
    if (!c.taken && c.expected >= 0)
        EXPECT_TRUE(problem.contains(QStringLiteral("应为 %1").arg(c.expected))) << problem.toStdString();
}

// The number of digits picks the symbology: 13 give EAN-13, 12 UPC-A and 8 EAN-8, while 7 or 14
// digits, or text with other characters, fall to Code 128. Each check-digit symbology has an
// accepted row and a refused one that differ only in the last digit.
INSTANTIATE_TEST_SUITE_P(
    Table, reportBarcodeCheckDigit,
    ::testing::Values(CheckCase{"6901234567892", BarcodeRule::Symbology::Ean13, 2, true},
                      CheckCase{"6901234567890", BarcodeRule::Symbology::Ean13, 2, false},
                      CheckCase{"4006381333931", BarcodeRule::Symbology::Ean13, 1, true},
                      CheckCase{"4006381333900", BarcodeRule::Symbology::Ean13, 0, true},
                      CheckCase{"4006381333909", BarcodeRule::Symbology::Ean13, 0, false},
                      CheckCase{"036000291452", BarcodeRule::Symbology::UpcA, 2, true},
                      CheckCase{"036000291453", BarcodeRule::Symbology::UpcA, 2, false},
                      CheckCase{"96385074", BarcodeRule::Symbology::Ean8, 4, true},
                      CheckCase{"96385070", BarcodeRule::Symbology::Ean8, 4, false},
                      CheckCase{"1234567", BarcodeRule::Symbology::Code128, -1, true},
                      CheckCase{"69012345678920", BarcodeRule::Symbology::Code128, -1, true},
                      CheckCase{"ABC-123", BarcodeRule::Symbology::Code128, -1, true},
                      CheckCase{"A-690123456789", BarcodeRule::Symbology::Code128, -1, true},
                      CheckCase{"货品01", BarcodeRule::Symbology::Code128, -1, false}));

// Each module a whole number of twips: the narrowest bar is the module, and every bar a multiple.
TEST(reportBarcodeDrawing, BarsAreWholeModulesCentredInTheBox)
{
    // The width is chosen so that it does not divide evenly: 113 modules of 32 twips make 3616,
    // and the 13 twips left over must not widen any bar.
    const QRect box(1000, 500, 3629, 1200);
    const std::vector<rk::DrawOp> ops = rk::BarcodeDrawing::ops(QStringLiteral("6901234567892"), box, QFont());
    int narrowest = INT_MAX;
    int left = INT_MAX;
    int right = 0;
    for (const rk::DrawOp& op : ops)
        if (op.kind == rk::DrawOp::Kind::Fill) {
            narrowest = std::min(narrowest, op.rect.width());
            left = std::min(left, op.rect.left());
            right = std::max(right, op.rect.right());
            EXPECT_TRUE(box.contains(op.rect)) << op.rect.x() << "," << op.rect.y();
        }
    // 113 modules with the quiet zones into 3629 twips: 32 twips each.
    EXPECT_EQ(narrowest, 32);
    // A second pass is needed because the narrowest bar is known only once every bar has been
    // seen.
    for (const rk::DrawOp& op : ops)
        if (op.kind == rk::DrawOp::Kind::Fill)
            EXPECT_EQ(op.rect.width() % narrowest, 0);
    // The margins may differ by up to twelve modules, 384 twips, because the quiet zones on the
    // two sides of a symbol need not be equally wide. A symbol pushed against one edge of a wider
    // box would still fail.
    EXPECT_NEAR(left - box.left(), box.right() - right, 32 * 12);
    EXPECT_TRUE(rk::BarcodeDrawing::ops(QStringLiteral("6901234567890"), box, QFont()).empty()) << "a wrong check digit draws nothing";
    // A box of 100 twips cannot give 113 modules even one twip each, so nothing is drawn rather
    // than a symbol squeezed out of shape.
    EXPECT_TRUE(rk::BarcodeDrawing::ops(QStringLiteral("6901234567892"), QRect(0, 0, 100, 300), QFont()).empty());
}

// Posts one record per barcode, in list order, which is the order the labels are later read back
// in. Number, name and price come from the position: the first record is G01 with price 1.5, the
// second G02 with 3.0. Each record is opened by appendRecord() and closed by postRecord(), with
// the fields set in between.
void postLabels(rk::Report& report, const QStringList& barcodes)
{
    for (int i = 0; i < barcodes.size(); ++i) {
        report.appendRecord();
        report.fieldByName(QStringLiteral("fnumber")).setText(QStringLiteral("G%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        report.fieldByName(QStringLiteral("fname")).setText(QStringLiteral("货品%1").arg(i + 1));
        report.fieldByName(QStringLiteral("fOutPrice")).setFloat(1.5 * (i + 1));
        report.fieldByName(QStringLiteral("fbarcode")).setText(barcodes.at(i));
        report.postRecord();
    }
}

// The labels of `barcodes` through `labels`, exported as a PDF in `dir`; its path, "" when not written.
QString exportLabels(rk::Report& report, const rk::Template& labels, const QStringList& barcodes, const QTemporaryDir& dir)
{
    report.setTemplate(labels);
    // The list is captured by value, so the handler does not depend on the caller's copy. Call
    // this once per report: a second call would add a second connection, and the labels would be
    // posted twice. Using the report as context ends the connection with it.
    QObject::connect(&report, &rk::Report::fetchRecord, &report, [&report, barcodes] { postLabels(report, barcodes); });
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    return report.exportPdf(pdf) ? pdf : QString();
}

// Every symbology the goods may carry, on both label templates.
const QStringList kMixed{QStringLiteral("6901234567892"), QStringLiteral("036000291452"), QStringLiteral("96385074"),
                         QStringLiteral("ABC-123"), QStringLiteral("4006381333900"), QStringLiteral("P/2024-0007")};

TEST(reportLabelSheet, TwentyFiveLabelsTakeTwoSheetsAndEachReadsBackItsBarcode)
{
    QStringList barcodes;
    // One more than a sheet holds, so the last label must start a second sheet. Label 25 has index
    // 24, and 24 % 6 is 0, so it carries the first barcode of the list again.
    for (int i = 0; i < 25; ++i)
        barcodes << kMixed.at(i % kMixed.size());
    rk::Report report;
    QTemporaryDir dir;
    const QString pdf = exportLabels(report, rk::LabelTemplates::sheet(), barcodes, dir);
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_EQ(report.pageCount(), 2) << "3 × 8 labels a sheet";
    // Each page comes back as 24 cells, row by row, with an empty string where a cell has no
    // barcode. That is why the second sheet is compared with one barcode followed by 23 empty
    // strings.
    const QList<QStringList> read = testing_support::barcodesInPdf(pdf, 3, 8);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0), barcodes.mid(0, 24)) << "each label, left to right and down, its own barcode";
    EXPECT_EQ(read.at(1), QStringList{barcodes.at(24)} + QStringList(23, QString()));
    // value(0) gives an empty list when there is no page, so the checks below fail instead of
    // reading out of range.
    const QStringList texts = rktest::allPageTexts(report).value(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("货品1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("￥1.50")));
}

// What the 40 mm roll holds: the EAN and UPC symbols, eight characters of Code 128, or
// fourteen digits, which Code 128 packs two a character.
const QStringList kRoll{QStringLiteral("6901234567892"), QStringLiteral("036000291452"), QStringLiteral("96385074"),
                        QStringLiteral("ABC-123"), QStringLiteral("P/24-007"), QStringLiteral("20240007123456")};

TEST(reportLabelRoll, EachLabelIsAPageOfFortyByThirtyMillimetres)
{
    rk::Report report;
    QTemporaryDir dir;
    const QString pdf = exportLabels(report, rk::LabelTemplates::roll(), kRoll, dir);
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_EQ(report.pageCount(), kRoll.size());
    // 40 mm are 40 / 25.4 · 1440 = 2267.7 twips and 30 mm are 1700.8, both rounded to the nearest
    // twip.
    EXPECT_EQ(report.pageSizeTwips(1), QSize(2268, 1701));
    const QList<QStringList> read = testing_support::barcodesInPdf(pdf);
    ASSERT_EQ(read.size(), kRoll.size());
    for (int page = 0; page < kRoll.size(); ++page)
        EXPECT_EQ(read.at(page), QStringList{kRoll.at(page)}) << "page " << page + 1;
}

// Whether a label holds a symbol with modules of two dots of a 203-dpi printer, quiet zones
// included: Code 128 takes 11 modules a character and 55 more (start, check, stop, quiet
// zones); the roll's barcode is 2098 twips wide (147 modules), the sheet's 3629 (255).
TEST(reportLabelBarcode, ALabelHoldsWhatItPrintsReadably)
{
    // The rows bracket each limit, since one more character costs 11 modules. Eight characters
    // take 8 · 11 + 55 = 143 and fit the roll's 147, nine take 154 and do not; eighteen take 253
    // and fit the sheet's 255, nineteen take 264 and do not.
    const struct {
        const char* barcode;
        bool roll;
        bool sheet;
    } cases[] = {
        {"6901234567892", true, true},              // 113 modules with its quiet zones
        {"036000291452", true, true},
        {"96385074", true, true},
        {"P/24-007", true, true},                   // 143 modules
        {"P/AB-CDEF", false, true},                 // 154
        {"SHOP-ABCDEFG", false, true},              // twelve characters: 187
        {"SHOP-ABCD-EFGHIJKL", false, true},        // 253
        {"SHOP-ABCD-EFGHIJKLM", false, false},      // 264
        {"SHOP-2024-0001-CARTON-0012-PALLETS", false, false},
    };
    for (const auto& c : cases) {
        const QString barcode = QString::fromLatin1(c.barcode);
        EXPECT_EQ(rk::LabelTemplates::holdsBarcode(rk::LabelTemplates::roll(), barcode), c.roll) << c.barcode;
        EXPECT_EQ(rk::LabelTemplates::holdsBarcode(rk::LabelTemplates::sheet(), barcode), c.sheet) << c.barcode;
    }
}

// On a 203-dpi printer every bar starts and ends on a printer dot and the module is two whole
// dots or more, whatever the box's place and width.
TEST(reportBarcodeDrawing, BarsLieOnThePrintersDots)
{
    // A dot is about 7.09 twips, not a whole number, so bars laid out in whole twips alone would
    // drift off the dots.
    const double dot = 1440.0 / 203;
    // The first two widths are those of the roll's and the sheet's barcode. The third is a tight
    // fit: 143 modules of two dots need about 2029 of its 2050 twips.
    for (const QRect& box : {QRect(85, 540, 2098, 1060), QRect(1173, 503, 3629, 1200), QRect(3, 0, 2050, 900)}) {
        const std::vector<rk::DrawOp> ops = rk::BarcodeDrawing::ops(QStringLiteral("P/24-007"), box, QFont(), 203);
        ASSERT_FALSE(ops.empty()) << box.width();
        int narrowest = INT_MAX;
        for (const rk::DrawOp& op : ops) {
            if (op.kind != rk::DrawOp::Kind::Fill)
                continue;
            // The right edge is left plus width because QRect::right() is one less than that.
            // Rounding an edge to a whole twip moves it by at most half a twip, about 0.07 of a
            // dot, which the tolerance of 0.1 lets through.
            for (const int edge : {op.rect.left(), op.rect.left() + op.rect.width()})
                EXPECT_LT(std::abs(edge / dot - std::round(edge / dot)), 0.1) << "edge " << edge << " off the dots";
            narrowest = std::min(narrowest, int(std::lround(op.rect.width() / dot)));
            EXPECT_TRUE(box.contains(op.rect));
        }
        EXPECT_GE(narrowest, 2) << box.width();
    }
}

class reportLabelPrinter : public rktest::PromptedTest {};

// Labels of every symbology, printed on a 203-dpi printer, read back off the printer's dots.
TEST_F(reportLabelPrinter, EveryLabelPrintedAt203DpiReadsBack)
{
    // The sheet also gets two barcodes of 187 and 253 modules, which are too wide for the roll's
    // 147.
    QStringList sheet = kRoll;
    sheet << QStringLiteral("SHOP-ABCDEFG") << QStringLiteral("SHOP-ABCD-EFGHIJKL");
    const struct {
        rk::Template labels;
        QStringList barcodes;
        int columns, rows;
    } papers[] = {{rk::LabelTemplates::roll(), kRoll, 1, 1}, {rk::LabelTemplates::sheet(), sheet, 3, 8}};
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.labels.title.toStdString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        // The answer must be registered before print() opens the dialog. It sends the output to a
        // PDF file and sets the printer to 203 dpi, the same resolution the reader is given below,
        // so that both work on the same dots.
        prompts.onDialog(QStringLiteral("rkPrintDialog"), [pdf](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFileName(pdf);
            printer->setResolution(203);
            return int(QDialog::Accepted);
        });
        // A new report for each paper keeps the handler and records of the roll out of the sheet's
        // run.
        rk::Report report;
        report.setTemplate(paper.labels);
        QObject::connect(&report, &rk::Report::fetchRecord, &report, [&report, &paper] { postLabels(report, paper.barcodes); });
        ASSERT_TRUE(report.print());
        const QList<QStringList> read = testing_support::barcodesInPdf(pdf, paper.columns, paper.rows, 203);
        QStringList found;
        for (const QStringList& page : read)
            found << page;
        // The eight barcodes fill only a third of the sheet's 24 cells. Dropping the empty ones
        // leaves the barcodes in reading order, so the comparison still catches a missing,
        // repeated or misplaced label.
        found.removeAll(QString());
        EXPECT_EQ(found, paper.barcodes);
    }
}

} // namespace
