/*
 * Exercises rk::Report through its public calls, from single values up to finished documents. The
 * plain tests drive a Report directly: numbered texts, column widths, fields and records. The
 * reportEvents tests share a fixture in which EventLog notes each initialize and fetchRecord
 * signal and answers a fetch with one posted record, so an export, print or preview has something
 * to show. Scripted prompts take the operator's place in the dialogs, and must be set up before
 * the call that opens them. The signal order and record count then show how often the report was
 * generated.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/PageView.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rktest::post;

TEST(reportApi, NumberedControlsAppendAndReplace)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(68));
    // Texts are numbered from 1, so 4 in the loop below is the first header number past the end.
    ASSERT_EQ(report.headerControlCount(), 3);
    // Appending is a read followed by a write: the template's own label "货品代码：" stays and the
    // value goes behind it.
    report.setHeaderText(2, report.headerText(2) + QStringLiteral(" 01.001"));
    report.setHeaderText(3, QStringLiteral("日期：2024-01-01 至 2024-01-31"));
    report.setFooterText(2, report.footerText(2) + QStringLiteral(" 张三"));
    EXPECT_EQ(report.headerText(2), QStringLiteral("货品代码： 01.001"));
    EXPECT_EQ(report.headerText(3), QStringLiteral("日期：2024-01-01 至 2024-01-31"));
    EXPECT_EQ(report.footerText(1), QStringLiteral("打印日期："));
    EXPECT_EQ(report.footerText(2), QStringLiteral("制表人： 张三"));

    // The serialised template is kept so that the loop can prove that writes to missing numbers
    // change nothing at all, not only that they read back empty.
    const QByteArray before = report.toBytes();
    for (int missing : {0, -1, 4, 99}) {
        report.setHeaderText(missing, QStringLiteral("x"));
        // The footer has fewer texts than the header, so 3 takes the place of 4 here to try the
        // number just past the footer's end.
        report.setFooterText(missing == 4 ? 3 : missing, QStringLiteral("x"));
        EXPECT_EQ(report.headerText(missing), QString());
        EXPECT_EQ(report.footerText(missing), QString());
    }
    EXPECT_EQ(report.toBytes(), before);
    EXPECT_TRUE(report.pageTexts(1).contains(QStringLiteral("制表人： 张三")));
}

TEST(reportApi, ColumnWidthsReadAndWrite)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(64));
    ASSERT_EQ(report.columnCount(), 9);
    report.setColumnWidth(2, 2500);
    // The grid has 9 columns numbered from 1, so 10 and 0 both miss. Neither write may add a
    // column, and reading a missing one gives 0.
    report.setColumnWidth(10, 700);
    report.setColumnWidth(0, 700);
    EXPECT_EQ(report.columnWidth(2), 2500);
    EXPECT_EQ(report.columnWidth(10), 0);
    EXPECT_EQ(report.columnCount(), 9);
}

TEST(reportApi, FieldsMatchInAnyCaseAndOnlyPostedRecordsPrint)
{
    rk::Report report;
    report.setTemplate(rktest::gridTemplate());
    EXPECT_EQ(report.fieldCount(), 3);
    EXPECT_EQ(report.field(3).name(), QStringLiteral("n"));
    EXPECT_EQ(report.field(3).type(), rk::FieldType::Float);
    // An unknown number or name yields a null field object that can be asked isNull().
    EXPECT_TRUE(report.field(4).isNull());
    EXPECT_TRUE(report.fieldByName(QStringLiteral("nope")).isNull());

    // No record is open yet, so this text must not turn up in the record appended next.
    report.fieldByName(QStringLiteral("A")).setText(QStringLiteral("before append"));
    report.appendRecord();
    report.fieldByName(QStringLiteral("A")).setText(QStringLiteral("dropped"));
    // Appending again without postRecord() discards the open record, and "dropped" with it.
    report.appendRecord();
    report.fieldByName(QStringLiteral("A")).setText(QStringLiteral("kept"));
    EXPECT_EQ(report.fieldByName(QStringLiteral("a")).value().toString(), QStringLiteral("kept"));
    report.fieldByName(QStringLiteral("N")).setInteger(7);
    report.postRecord();
    // This last record stays open, so it is neither counted nor printed: of three appended records
    // only the "kept" one was posted.
    report.appendRecord();
    report.fieldByName(QStringLiteral("a")).setText(QStringLiteral("never posted"));
    EXPECT_EQ(report.recordCount(), 1);
    // mid(3) skips the three column titles. Field b was never set and adds no text, and the
    // integer 7 prints as 7.00 through the column's format.
    EXPECT_EQ(report.pageTexts(1).mid(3), (QStringList{"kept", "7.00"}));
}

// Counts the events and fills one record per fetch, as a window would.
struct EventLog {
    // The connections name no receiver object, so they last as long as the report. The log must
    // therefore stay alive while the report can still raise events.
    explicit EventLog(rk::Report& report)
    {
        QObject::connect(&report, &rk::Report::initialize, [this] { order << QStringLiteral("init"); });
        QObject::connect(&report, &rk::Report::fetchRecord, [this, &report] {
            order << QStringLiteral("fetch");
            post(report, {{QStringLiteral("row"), QString(), 1}});
        });
    }
    QStringList order;
};

// Gives each test a report with the three-column grid, a folder that is removed afterwards, and a
// log already connected to the signals.
class reportEvents : public rktest::PromptedTest {
protected:
    void SetUp() override
    {
        // This override hides the base version, which installs the scripted prompts, so it has to
        // be called by hand.
        PromptedTest::SetUp();
        report.setTemplate(rktest::gridTemplate());
    }
    QTemporaryDir dir;
    rk::Report report;
    // Must stay below report: members are built in order of declaration, and the log connects to
    // the report's signals in its constructor.
    EventLog log{report};
};

TEST_F(reportEvents, ExportRaisesInitializeThenFetchOnce)
{
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(report.exportPdf(pdf));
    EXPECT_EQ(log.order, (QStringList{"init", "fetch"}));
    EXPECT_EQ(report.recordCount(), 1) << "records of an earlier run are cleared";
    ASSERT_TRUE(report.exportPdf(pdf));
    // The second export fetches one record again. A count of 2 would mean the first run's record
    // had been left in place.
    EXPECT_EQ(report.recordCount(), 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(reportEvents, TextExtractedFromAnExportedPdfIsThePrintedText)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    // Removes the log's fetch handler; otherwise its "row" record would be posted beside the one
    // this test supplies.
    QObject::disconnect(&report, &rk::Report::fetchRecord, nullptr, nullptr);
    QObject::connect(&report, &rk::Report::fetchRecord, [this] {
        post(report, {{QStringLiteral("RK2612130010"), QStringLiteral("入库日期 STC89C52 DIP-40 门市 角 长 黄 龟"), 1234.5}});
    });
    // The wider columns leave room for the long texts, which are searched for as whole pieces and
    // would not be found if a cell cut or wrapped them.
    rk::Template t = rktest::gridTemplate();
    t.grid.columns[0].width = 2600;
    t.grid.columns[1].width = 7200;
    report.setTemplate(t);
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    ASSERT_TRUE(report.exportPdf(pdf));
    QProcess extract;
    // The final "-" makes pdftotext write to standard output, which is read once the process has
    // ended.
    extract.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // Each of 门 角 长 黄 龟 shares its glyph with a radical that comes first in Unicode.
    for (const char* printed : {"RK2612130010", "入库日期", "STC89C52 DIP-40", "门市", "角", "长", "黄", "龟", "1,234.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << " not in:\n" << text.toStdString();
}

TEST_F(reportEvents, TemplateThatDidNotLoadIsReportedNeverPrintedBlank)
{
    // A fixed formula fills the buffer, so the bytes are the same in each run: 13, then 252, and
    // so on.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 256);
    EXPECT_FALSE(report.loadFromBytes(random));
    const QString pdf = dir.filePath(QStringLiteral("broken.pdf"));
    // Each of the three ways out must refuse by itself. No file may appear and no event may be
    // raised, so a window is not asked for records that cannot be printed.
    EXPECT_FALSE(report.printPreview());
    EXPECT_FALSE(report.print(nullptr, false));
    EXPECT_FALSE(report.exportPdf(pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(log.order.isEmpty());
    const QStringList messages = prompts.messages();
    // One message per refused call, in call order: index 0 belongs to the preview, index 1 to the
    // print.
    ASSERT_EQ(messages.size(), 3);
    for (const QString& m : messages)
        EXPECT_TRUE(m.startsWith(QStringLiteral("打印模板无法读取"))) << m.toStdString();
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("没有预览")));
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("没有打印")));

    // Setting a good template ends the failed state, and the same path that was refused before can
    // now be exported.
    report.setTemplate(rktest::gridTemplate());
    EXPECT_TRUE(report.exportPdf(pdf));
}

TEST_F(reportEvents, PrintRaisesEventsOnlyAfterTheDialogWasAccepted)
{
    prompts.onDialog(QStringLiteral("rkPrintDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(report.print());
    // A cancelled dialog costs nothing: the records are not even fetched.
    EXPECT_TRUE(log.order.isEmpty());

    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    prompts.onDialog(QStringLiteral("rkPrintDialog"), [&](QDialog& d) {
        // Printing into a file needs no real printer; with a .pdf suffix QPrinter writes PDF.
        static_cast<QPrintDialog&>(d).printer()->setOutputFileName(out);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(report.print());
    // The log was still empty after the rejected attempt, so this one pair comes from the accepted
    // print alone.
    EXPECT_EQ(log.order, (QStringList{"init", "fetch"}));
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(reportEvents, PreviewGeneratesOnceEvenWithPageSetupPrintAndExportInside)
{
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    QString pageLabel;
    // Runs while printPreview() is at work. The actions triggered here open further dialogs, whose
    // answers are scripted below, before printPreview() is called.
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& d) {
        auto& preview = static_cast<rk::PreviewDialog&>(d);
        pageLabel = preview.pageLabel();
        preview.action(QStringLiteral("pageSetup"))->trigger();
        preview.action(QStringLiteral("exportPdf"))->trigger();
        preview.action(QStringLiteral("print"))->trigger();
        return int(QDialog::Rejected);
    });
    prompts.onDialog(QStringLiteral("rkPageSetupDialog"), [](QDialog& d) {
        static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    prompts.answerFile(pdf);
    prompts.onDialog(QStringLiteral("rkPrintDialog"), [&](QDialog& d) {
        static_cast<QPrintDialog&>(d).printer()->setOutputFileName(printed);
        return int(QDialog::Accepted);
    });
    // Closing the preview with Rejected still counts as success; false is for a preview that could
    // not be shown.
    EXPECT_TRUE(report.printPreview());
    // Page setup, export and print inside the preview reuse the records already fetched, so the
    // signals come once and the record count stays at 1.
    EXPECT_EQ(log.order, (QStringList{"init", "fetch"}));
    EXPECT_EQ(pageLabel, QStringLiteral("第 1 页 / 共 1 页"));
    // The orientation chosen on the dialog's printer is carried back into the report's template.
    EXPECT_EQ(report.tmpl().page.orientation, QPageLayout::Landscape);
    EXPECT_EQ(report.recordCount(), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(printed));
    // The export says where it wrote, having offered the report's name with the date.
    EXPECT_TRUE(prompts.messages().contains(QStringLiteral("已导出PDF文件：\n") + QDir::toNativeSeparators(pdf)))
        << prompts.messages().join(QLatin1Char('|')).toStdString();
    for (const ui::ScriptedPrompts::Entry& e : prompts.log())
        if (e.kind == ui::ScriptedPrompts::Kind::SaveFile)
            EXPECT_TRUE(e.file.suggestedName.endsWith(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".pdf")));
}

TEST_F(reportEvents, AnUnwritablePdfPathFails)
{
    // The folders in this path do not exist and are not created, so the file cannot be opened and
    // the export has to return false.
    EXPECT_FALSE(report.exportPdf(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
}

namespace {

// The preview opens wide enough for a whole page however the window system treats a request
// to maximise, and opens again at the size the operator gave it.
TEST_F(reportEvents, PreviewShowsAWholePageWidthAndOpensAgainAtTheSizeTheOperatorGaveIt)
{
    int shownWidth = 0;
    int pageWidth = 0;
    int screenWidth = 0;
    QSize opened;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& preview) {
        auto& dialog = static_cast<rk::PreviewDialog&>(preview);
        preview.show();
        // Lets the pending show and resize events run, so that the sizes measured next are the
        // settled ones.
        QCoreApplication::processEvents();
        shownWidth = dialog.view()->viewport()->width();
        // Converts twips to pixels at 1440 twips to the inch: a page 11906 wide at 96 dpi gives
        // 793 pixels.
        pageWidth = report.pageSizeTwips(1).width() * dialog.view()->logicalDpiX() / 1440;
        opened = preview.size();
        screenWidth = preview.screen()->availableGeometry().width();
        // Plays the operator resizing and closing the window; the second opening below has to
        // start from this size.
        preview.resize(700, 500);
        preview.done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(report.printPreview());
    EXPECT_FALSE(opened.isEmpty());
    // Guards the next check, which a page width of zero would satisfy whatever the preview's size.
    EXPECT_GT(pageWidth, 300);
    // On a screen narrower than the page the whole width cannot be shown, so filling the available
    // width is accepted as well.
    EXPECT_TRUE(shownWidth >= pageWidth || opened.width() == screenWidth)
        << "a page of " << pageWidth << " pixels in a preview of " << opened.width() << " on a screen of " << screenWidth;

    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& preview) {
        preview.show();
        QCoreApplication::processEvents();
        opened = preview.size();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(report.printPreview());
    EXPECT_EQ(opened, QSize(700, 500));
}

} // namespace
