// A printed cell never shows part of a figure: read back from the exported PDF, every figure
// is whole and inside its cell (drawn smaller, or "###"), and text too long is cut at its end
// with "…".
#include "platform/report/CellFit.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Fonts.h"
#include "platform/report/GridDocument.h"
#include "platform/report/GridSource.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::PdfWord;

namespace {

const QString kEllipsis = QString(QChar(0x2026));
// pdftotext rounds a word's box to a hundredth of a point; glyph boxes reach a hair beyond
// their advance.
constexpr double kTolerance = 0.3;

double ninePointWidth(const QString& text)
{
    rk::FontDef nine;
    nine.size = 9;
    return QFontMetricsF(rk::twipFont(nine.resolvedOver(rk::FontDef()))).horizontalAdvance(text);
}

// The inner span of a printed column in points, padding left out.
std::pair<double, double> columnPoints(const rk::Layout& l, int column)
{
    return {(l.columnX[size_t(column)] + 40) / 20.0, (l.columnX[size_t(column)] + l.columns[size_t(column)].width - 40) / 20.0};
}

QString listed(const QList<PdfWord>& words)
{
    QStringList out;
    for (const PdfWord& w : words)
        out << QStringLiteral("%1 [%2..%3]").arg(w.text).arg(w.box.left()).arg(w.box.right());
    return out.join(QLatin1Char('\n'));
}

class printedCells : public rktest::PromptedTest {
protected:
    void SetUp() override
    {
        PromptedTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_FAIL() << "pdftotext (poppler-utils) is not installed";
    }

    // Exports the report's pages and reads their words back.
    QList<PdfWord> exported(rk::Report& report, const QString& name)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(report.exportPdf(pdf));
        rktest::pdfPageToPng(pdf, name);
        return testing_support::pdfWords(pdf);
    }

    // The one word that starts with `start`, which must lie inside printed column `column`.
    static QString wordInColumn(const QList<PdfWord>& words, const rk::Layout& l, int column, const QString& start)
    {
        QList<PdfWord> found;
        for (const PdfWord& w : words)
            if (w.text.startsWith(start))
                found << w;
        EXPECT_EQ(found.size(), 1) << "words starting with " << start.toStdString() << ":\n"
                                   << listed(words).toStdString();
        if (found.size() != 1)
            return {};
        const auto [left, right] = columnPoints(l, column);
        EXPECT_GE(found[0].box.left(), left - kTolerance) << found[0].text.toStdString() << " sticks out to the left";
        EXPECT_LE(found[0].box.right(), right + kTolerance) << found[0].text.toStdString() << " sticks out to the right";
        return found[0].text;
    }

    QTemporaryDir dir;
};

// 收发存汇总表 with the widths the screen gave it: one goods row and the 合计 row.
rk::Template summaryTemplate()
{
    rk::Template t = rk::DefaultTemplates::report(68);
    t.title = QStringLiteral("收发存汇总表");
    return t;
}

void postSummaryRows(rk::Report& report, const QString& model, const QVariant& closingQty,
                     const QVariant& closingPrice, const QVariant& closingAmount)
{
    const QVariantList goods{1, QStringLiteral("A001"), QStringLiteral("单片机"), model, QStringLiteral("个"),
                             0, 0, 0, 10, 2.55, 25.5, 0, 0, 0, 10, 2.55, 25.5, 0, 0};
    QVariantList total{QString(), QStringLiteral("合计")};
    for (int i = 2; i < 19; ++i)
        total << QString();
    total[14] = closingQty;
    total[15] = closingPrice;
    total[16] = closingAmount;
    rktest::post(report, {goods, total});
}

} // namespace

// 38,273.5 in the 合计 row printed as "8,273.5": a figure too wide prints smaller, whole.
TEST_F(printedCells, SummaryTotalsPrintWholeInNarrowColumns)
{
    rk::Report report;
    report.setTemplate(summaryTemplate());
    // 期末结存 数量 and 金额 (columns 15 and 17) a little narrower than their totals at 9 pt.
    for (int n : {15, 17})
        report.setColumnWidth(n, 680);
    ASSERT_GT(ninePointWidth(QStringLiteral("38,273.5")), 680 - 80) << "the total must not fit at full size";
    QObject::connect(&report, &rk::Report::fetchRecord, [&report] {
        postSummaryRows(report, QStringLiteral("DIP"), 38273.5, QString(), 26238.5);
    });
    const QList<PdfWord> words = exported(report, QStringLiteral("summary-totals"));
    EXPECT_EQ(wordInColumn(words, report.layout(), 14, QStringLiteral("38,")), QStringLiteral("38,273.5"));
    EXPECT_EQ(wordInColumn(words, report.layout(), 16, QStringLiteral("26,")), QStringLiteral("26,238.50"));
    EXPECT_TRUE(report.narrowColumns().isEmpty());
}

// A heading wider than its column at full size, 计量单位 in 收发存汇总表's narrow column, prints
// whole on one line, smaller, never broken inside the word as "计量单" over "位". One too wide
// even at the smallest size still wraps inside its column.
TEST_F(printedCells, AColumnHeadingPrintsWholeOnOneLine)
{
    rk::Report report;
    report.setTemplate(summaryTemplate());
    ASSERT_GT(ninePointWidth(QStringLiteral("计量单位")), report.layout().columns[4].width - 80)
        << "the heading must not fit at full size";
    QObject::connect(&report, &rk::Report::fetchRecord, [&report] {
        postSummaryRows(report, QStringLiteral("DIP"), 10, 2.55, 25.5);
    });
    const QList<PdfWord> words = exported(report, QStringLiteral("summary-heading"));
    EXPECT_EQ(wordInColumn(words, report.layout(), 4, QStringLiteral("计量")), QStringLiteral("计量单位"));

    const QFont font = rk::twipFont(rk::FontDef().resolvedOver(rk::FontDef()));
    const rk::CellFit::Result narrow = rk::CellFit::heading(QStringLiteral("计量单位"), font, QSizeF(200, 2000));
    EXPECT_TRUE(narrow.text.contains(QLatin1Char('\n'))) << narrow.text.toStdString();
    EXPECT_EQ(QString(narrow.text).remove(QLatin1Char('\n')), QStringLiteral("计量单位"));
}

// "STC89C52 DIP-40" printed as "DIP-4": text too long keeps its start and ends with "…",
// cut before a number rather than through it.
TEST_F(printedCells, LongTextKeepsItsStartAndEndsWithAnEllipsis)
{
    rk::Report report;
    report.setTemplate(summaryTemplate());
    const QString model = QStringLiteral("STC89C52 DIP-40");
    ASSERT_GT(ninePointWidth(model), report.columnWidth(4) - 80) << "the model must not fit its column";
    QObject::connect(&report, &rk::Report::fetchRecord, [&] { postSummaryRows(report, model, 20, 2.55, 51); });
    const QList<PdfWord> words = exported(report, QStringLiteral("summary-model"));
    const QString printed = wordInColumn(words, report.layout(), 3, QStringLiteral("STC"));
    ASSERT_TRUE(printed.endsWith(kEllipsis)) << printed.toStdString();
    const QString kept = printed.chopped(1);
    EXPECT_TRUE(model.startsWith(kept)) << printed.toStdString();
    EXPECT_GE(kept.size(), 4) << printed.toStdString();
    // Never a part of 52 or 40 before the mark.
    EXPECT_FALSE(kept.endsWith(QLatin1Char('5')) || kept.endsWith(QLatin1Char('4'))) << printed.toStdString();
    for (const PdfWord& w : words)
        EXPECT_FALSE(w.text.startsWith(QStringLiteral("DIP"))) << "the model's end printed alone: " << w.text.toStdString();
}

// A figure that does not fit even at the smallest size prints "###", and the preview names
// the column to widen.
TEST_F(printedCells, FigureTooWideEvenWhenSmallPrintsHashesAndThePreviewNamesItsColumn)
{
    rk::Report report;
    report.setTemplate(summaryTemplate());
    report.setColumnWidth(16, 400);   // 期末结存 单价: "12,345.67" needs about 540 twips at 6 pt
    ASSERT_GT(ninePointWidth(QStringLiteral("12,345.67")) * 6 / 9, 400 - 80);
    QObject::connect(&report, &rk::Report::fetchRecord, [&] {
        postSummaryRows(report, QStringLiteral("DIP"), 38273.5, 12345.67, 26238.5);
    });
    const QList<PdfWord> words = exported(report, QStringLiteral("summary-hashes"));
    EXPECT_EQ(wordInColumn(words, report.layout(), 15, QStringLiteral("#")), rk::CellFit::kTooNarrow);
    for (const PdfWord& w : words)
        EXPECT_FALSE(w.text.contains(QStringLiteral("345"))) << "part of 12,345.67 printed: " << w.text.toStdString();
    EXPECT_EQ(report.narrowColumns(), QStringList{QStringLiteral("期末结存-单价")});

    QString notice;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& d) {
        notice = static_cast<rk::PreviewDialog&>(d).notice();
        return int(QDialog::Rejected);
    });
    report.printPreview();
    EXPECT_TRUE(notice.contains(QStringLiteral("期末结存-单价"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("加宽"))) << notice.toStdString();
}

// A bill with a 20-character goods code and a price of 12,345,678.90 printed "ABCDEFGH" and
// ",345,678.90".
TEST_F(printedCells, BillPrintsLargePricesWholeAndCutsLongCodesAtTheirEnd)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::bill(1));
    report.setTitle(QStringLiteral("采购入库单"));
    const QString code = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    QObject::connect(&report, &rk::Report::fetchRecord, [&] {
        report.appendRecord();
        report.fieldByName(QStringLiteral("fbillno")).setText(QStringLiteral("RK2612160001"));
        report.fieldByName(QStringLiteral("fitemIdNumber")).setText(code);
        report.fieldByName(QStringLiteral("fItemIdname")).setText(QStringLiteral("单片机"));
        report.fieldByName(QStringLiteral("fmodel")).setText(QStringLiteral("STC89C52 DIP-40"));
        report.fieldByName(QStringLiteral("fUnit")).setText(QStringLiteral("个"));
        report.fieldByName(QStringLiteral("fqty")).setFloat(3);
        report.fieldByName(QStringLiteral("fPrice")).setFloat(12345678.90);
        report.fieldByName(QStringLiteral("famount")).setFloat(37037036.70);
        report.postRecord();
    });
    const QList<PdfWord> words = exported(report, QStringLiteral("bill-large"));
    const rk::Layout& l = report.layout();
    ASSERT_GT(ninePointWidth(QStringLiteral("12,345,678.90")), l.columns[7].width - 80);
    EXPECT_EQ(wordInColumn(words, l, 7, QStringLiteral("12,")), QStringLiteral("12,345,678.90"));
    // The line's amount and the 合计 row's.
    const auto [left, right] = columnPoints(l, 8);
    int amounts = 0;
    for (const PdfWord& w : words) {
        if (!w.text.contains(QStringLiteral("037,036")))
            continue;
        ++amounts;
        EXPECT_EQ(w.text, QStringLiteral("37,037,036.70"));
        EXPECT_GE(w.box.left(), left - kTolerance);
        EXPECT_LE(w.box.right(), right + kTolerance);
    }
    EXPECT_EQ(amounts, 2) << listed(words).toStdString();
    const QString printedCode = wordInColumn(words, l, 1, QStringLiteral("ABC"));
    EXPECT_TRUE(printedCode.endsWith(kEllipsis)) << printedCode.toStdString();
    EXPECT_TRUE(code.startsWith(printedCode.chopped(1))) << printedCode.toStdString();
    EXPECT_EQ(wordInColumn(words, l, 3, QStringLiteral("STC")), QStringLiteral("STC89C52"));
    EXPECT_EQ(wordInColumn(words, l, 3, QStringLiteral("DIP")), QStringLiteral("DIP-40"));
}

// A wrapped column breaks a word longer than its width inside it, each line within the cell;
// the row grows to hold them.
TEST_F(printedCells, WrappedTextStaysInsideItsColumn)
{
    rk::Template t = rktest::gridTemplate();
    t.grid.columns[0].width = 900;
    t.grid.columns[0].wrap = true;
    rk::Report report;
    report.setTemplate(t);
    const QString longWord = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QObject::connect(&report, &rk::Report::fetchRecord,
                     [&] { rktest::post(report, {{longWord, QStringLiteral("b"), 1}}); });
    const QList<PdfWord> words = exported(report, QStringLiteral("wrapped"));
    const auto [left, right] = columnPoints(report.layout(), 0);
    QString joined;
    for (const PdfWord& w : words) {
        if (!longWord.contains(w.text) || w.text.size() < 2)
            continue;
        joined += w.text;
        EXPECT_GE(w.box.left(), left - kTolerance) << w.text.toStdString();
        EXPECT_LE(w.box.right(), right + kTolerance) << w.text.toStdString();
    }
    EXPECT_EQ(joined, longWord) << listed(words).toStdString();
}

// A text field is text whatever its texts look like: a barcode of digits too narrow for its
// column prints smaller and is then cut at its end ("…", no part of a number shown), where a
// number field's figure prints as "###".
TEST_F(printedCells, ABarcodeOfDigitsIsCutAsTextNeverHashes)
{
    rk::Template t = rktest::gridTemplate();
    t.grid.columns[0].width = 500;
    t.grid.columns[2].width = 500;
    rk::Report report;
    report.setTemplate(t);
    const QString barcode = QStringLiteral("69012345678901234567");
    QObject::connect(&report, &rk::Report::fetchRecord,
                     [&] { rktest::post(report, {{barcode, QStringLiteral("b"), 123456789012.0}}); });
    const QList<PdfWord> words = exported(report, QStringLiteral("barcode-digits"));
    const QString printed = wordInColumn(words, report.layout(), 0, QString(kEllipsis));
    EXPECT_TRUE(barcode.startsWith(printed.chopped(1))) << printed.toStdString();
    EXPECT_EQ(wordInColumn(words, report.layout(), 2, QStringLiteral("#")), rk::CellFit::kTooNarrow);
}

// The grid printer of the report windows fits its cells the same way, a column with a number
// format holding figures, any other text.
TEST_F(printedCells, GridPrinterPrintsFiguresWholeOrAsHashes)
{
    ui::FlexGrid grid;
    grid.setColumnCount(4);
    grid.setFixedRows(1);
    const QStringList titles{"代码", "金额", "单价", "条码"};
    const int widths[] = {900, 700, 400, 400};
    for (int c = 0; c < 4; ++c) {
        grid.setText(0, c, titles[c]);
        grid.setColumnWidthTwips(c, widths[c]);
    }
    grid.setColumnFormat(1, QStringLiteral("#,###.##"));
    grid.setColumnFormat(2, QStringLiteral("#,###.##"));
    grid.appendRow(QStringLiteral("ABCDEFGHIJKLMNOPQRST\t38,273.5\t12,345.67\t6901234567892"));
    rk::GridDocument doc;
    doc.startDoc();
    doc.drawGrid(*rk::gridSource(grid, true));
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(doc.exportPdf(pdf));
    const QList<PdfWord> words = testing_support::pdfWords(pdf);
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("38,273.5"))) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(texts.contains(rk::CellFit::kTooNarrow)) << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("345"))) << texts.join(QLatin1Char(' ')).toStdString();
    const auto code = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text.startsWith(QStringLiteral("ABC")); });
    ASSERT_NE(code, words.end());
    EXPECT_TRUE(code->text.endsWith(kEllipsis)) << code->text.toStdString();
    EXPECT_LE(code->box.right(), (500 + 900 - 40) / 20.0 + kTolerance);
    EXPECT_EQ(texts.count(rk::CellFit::kTooNarrow), 1) << "the 条码's digits are text: " << texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(doc.narrowColumns(), QStringList{QStringLiteral("单价")});
}
