/*
 * Takes a stored report from its SQL to the preview through the query window. The window lists the
 * keys found in the SQL of the report that state().lngCurrentReportId names, one grid row each, so
 * that id must be set before the window is built. Its 确定 checks the values, puts them into the
 * SQL, runs it and opens rkPreviewDialog on the result; a refused value or SQL leaves a message
 * and no preview. Tests queue the preview's handler before the click or Enter that opens it, and
 * read window.report() while it is open.
 */
#include "SelfReportFixture.h"

#include "basedata/frmItemList.h"
#include "modules/selfreport/frmReportFind.h"
#include "modules/selfreport/frmSelfReportMain.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace {

using selfreport::state;
using Col = frmReportFind::Column;

// Bill lines of one goods item between two dates, as an operator would write it.
const char* kMovementSql =
    "select a.fdate as 日期, a.fbillno as 单据编号, i.fnumber as 货品代码, i.fname as 货品名称, b.fqty as 数量 "
    "from icstockbill a join icstockbillentry b on b.finterid = a.finterid join tblItem i on i.fitemid = b.fitemid "
    "where a.fdate between '@开始日期' and '@结束日期' and i.fnumber = '@货品' and isnull(a.fcancellation, 0) = 0 "
    "order by a.fdate, a.finterid, b.fentryid";

class ReportRunTest : public SelfReportFixture {
protected:
    // The base set-up comes first, as these two keys go into the database it provides. The window
    // shows a key by its caption, not its name: @货品 appears as 货品代码 and @数量 as 最少数量.
    void SetUp() override
    {
        SelfReportFixture::SetUp();
        db().execute(QStringLiteral("INSERT INTO tblReportKey VALUES (3, '@货品', '货品代码', 1, 3, 3, 1), "
                                    "(4, '@数量', '最少数量', 0, 0, 1, 0)"));
    }
    qint64 userReport(const QString& sql)
    {
        state().lngCurrentReportId = addReport(QStringLiteral("货品收发"), sql, rk::TemplateIo::toJson(rk::DefaultTemplates::userReport()));
        return state().lngCurrentReportId;
    }
    // Runs 确定 and answers the preview with `look`; true when the preview was shown.
    bool preview(frmReportFind& window, std::function<void(rk::Report&)> look)
    {
        // Stays false when the run ends before the preview. Then look is never called and its
        // checks never happen, so callers must check the result. The handler may hold references
        // to locals because the click returns only after the dialog has closed.
        bool shown = false;
        prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
            shown = true;
            look(*window.report());
            return int(QDialog::Rejected);
        });
        window.cmdXPOK_Click();
        return shown;
    }
    static QStringList keyColumn(const frmReportFind& window)
    {
        QStringList out;
        for (int row = 1; row < window.grid()->rowCount(); ++row)
            out << window.grid()->text(row, Col::Caption);
        return out;
    }
};

// A clerk fills the values by keyboard alone: the window opens in the first value, each
// value typed replaces what the cell held, Enter goes on to the next, and Enter in the last
// runs the report with what was typed.
TEST_F(ReportRunTest, TheValuesAreTypedAsTheWindowOpensAndEnterInTheLastRunsTheReport)
{
    userReport(QString::fromUtf8(kMovementSql));
    frmReportFind window;
    window.show();
    window.activateWindow();
    // No widget of the window has the focus until the window is active, so the keys typed below
    // would have nowhere to go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::SpreadGrid& grid = *window.grid();
    ASSERT_TRUE(grid.isAncestorOf(QApplication::focusWidget())) << "the window opens in its values";
    const QStringList typed = {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QStringLiteral("0105")};
    bool shown = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    // Rows 1 to 3 are start date, end date and goods code. The first pass proves that the window
    // opens in row 1, the later ones that Enter moved on by one row without opening the preview.
    // The Enter in row 3 opens it, within the keyClick call.
    for (int row = 1; row <= typed.size(); ++row) {
        ASSERT_EQ(std::pair(grid.activeRow(), grid.activeCol()), std::pair(row, int(Col::Value)));
        EXPECT_FALSE(shown);
        typeText(QApplication::focusWidget(), typed.at(row - 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly the typed text must stand there: the start date opens with today's date, which
        // has to be replaced, not added to.
        EXPECT_EQ(grid.text(row, Col::Value), typed.at(row - 1));
    }
    EXPECT_TRUE(shown) << "Enter in the last value runs the report";
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

// A report that asks for nothing runs on the Enter the clerk presses as its window opens.
TEST_F(ReportRunTest, AReportWithoutValuesRunsOnEnter)
{
    userReport(QStringLiteral("select fnumber as 货品代码 from tblItem where fitemclassid = 3"));
    frmReportFind window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool shown = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(shown);
}

TEST_F(ReportRunTest, ADemoReportPreviewsTheRowsOfItsSqlRunByHand)
{
    userReport(QString::fromUtf8(kMovementSql));
    frmReportFind window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("自定义报表查询"));
    ui::SpreadGrid& grid = *window.grid();
    ASSERT_EQ(keyColumn(window), (QStringList{QStringLiteral("开始日期"), QStringLiteral("结束日期"), QStringLiteral("货品代码")}));
    EXPECT_EQ(grid.text(1, Col::Value), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(grid.isColumnHidden(Col::Key));
    grid.setText(1, Col::Value, QStringLiteral("2024-05-01"));
    grid.setText(2, Col::Value, QStringLiteral("2024-05-31"));

    // F7 on the goods row picks from the goods list, taking the code.
    prompts.onDialog(QStringLiteral("frmItemList"), [](QDialog& dialog) {
        auto& list = static_cast<basedata::frmItemList&>(dialog);
        list.list()->setCurrentRow(list.rowOf(17));
        list.confirm();
        return dialog.result();
    });
    grid.setActiveCell(3, Col::Value, ui::Notify::No);
    bool handled = false;
    // The window tells through handled that it took the key. The choice made in the goods list
    // then stands in the cell as the goods code, which is what the SQL compares with.
    Q_EMIT grid.keyPressed(Qt::Key_F7, Qt::NoModifier, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(grid.text(3, Col::Value), QStringLiteral("0105"));

    // The same SQL with its values bound instead of put into the text. The quotes go together with
    // the keys, since a ? inside quotes would be a plain character. isnull with two arguments
    // becomes ifnull here, while the report keeps isnull and has to run with it.
    const db::Recordset byHand = db().query(
        QString::fromUtf8(kMovementSql)
            .replace(QStringLiteral("'@开始日期'"), QStringLiteral("?"))
            .replace(QStringLiteral("'@结束日期'"), QStringLiteral("?"))
            .replace(QStringLiteral("'@货品'"), QStringLiteral("?"))
            .replace(QStringLiteral("isnull(a.fcancellation, 0)"), QStringLiteral("ifnull(a.fcancellation, 0)")),
        {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), QStringLiteral("0105")});
    ASSERT_GE(byHand.recordCount(), 3);
    QStringList expected = byHand.columns();
    for (const QVariantList& row : byHand.rows())
        for (const QVariant& v : row)
            expected << v.toString();

    const QDir shots(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    shots.mkpath(QStringLiteral("."));
    const QString pdf = shots.filePath(QStringLiteral("selfreport-run.pdf"));
    // A PDF from an earlier run could let the check at the end pass, so it goes first.
    QFile::remove(pdf);
    const bool shown = preview(window, [&](rk::Report& report) {
        EXPECT_EQ(report.title(), QStringLiteral("货品收发"));
        EXPECT_EQ(report.recordCount(), byHand.recordCount());
        const QStringList texts = report.pageTexts(1);
        // The column names and then the cells, row by row, must stand in the page's texts as one
        // unbroken run, so a missing, moved or extra cell among them fails.
        EXPECT_NE(std::search(texts.begin(), texts.end(), expected.begin(), expected.end()), texts.end())
            << texts.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(report.exportPdf(pdf));
        const QSize twips = report.pageSizeTwips(1);
        // 1440 twips make an inch, so 15 twips to a pixel gives 96 pixels an inch: a width of
        // 12240 twips becomes 816 pixels. The painter is scaled by the same 1/15, so the page
        // fills the image.
        QImage page(twips.width() / 15, twips.height() / 15, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.scale(1.0 / 15, 1.0 / 15);
        report.renderPage(painter, 1);
        painter.end();
        EXPECT_TRUE(page.save(shots.filePath(QStringLiteral("selfreport-run-page1.png"))));
    });
    EXPECT_TRUE(shown);
    // The preview was closed with Rejected, yet the query window ends as accepted, because the
    // report ran.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "%PDF");
}

TEST_F(ReportRunTest, AWrongValueOrARefusedSqlStopsTheRunWithItsMessage)
{
    userReport(QStringLiteral("select fname from tblItem where fqty > @数量 and fname = '@货品'"));
    frmReportFind window;
    // @数量 comes first in the SQL but second in the grid, so the rows do not follow the order of
    // the text.
    ASSERT_EQ(keyColumn(window), (QStringList{QStringLiteral("货品代码"), QStringLiteral("最少数量")}));
    // @数量 stands outside quotes in the SQL, so its value would be read as part of the statement. 1
    // or 1=1 is not a number and must stop the run before that.
    window.grid()->setText(2, Col::Value, QStringLiteral("1 or 1=1"));
    window.cmdXPOK_Click();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("“最少数量”的值必须是数字，请重新输入!"));
    EXPECT_EQ(window.grid()->activeRow(), 2);

    // tblItem has no fqty: the database refuses the text, and no empty preview follows.
    window.grid()->setText(2, Col::Value, QStringLiteral("5"));
    window.cmdXPOK_Click();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("报表的SQL语句有错误，请检查报表的SQL语句和查询条件!")));
    const QString engineWords = onServer() ? QStringLiteral("column \"fqty\" does not exist") : QStringLiteral("no such column: fqty");
    EXPECT_TRUE(prompts.lastMessage().contains(engineWords)) << prompts.lastMessage().toStdString();
    EXPECT_FALSE(prompts.lastMessage().contains(QStringLiteral("请再试一次"))) << prompts.lastMessage().toStdString();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.report());
}

TEST_F(ReportRunTest, KeysAreListedOnceEachAndEveryOccurrenceGetsTheValue)
{
    // @货品 occurs three times and @数量 once, which makes two grid rows, not four; the value of row 1
    // has to show three times on the page.
    userReport(QStringLiteral("select '@货品' as a, '@货品' as b, '@货品' as c, @数量 as n"));
    frmReportFind window;
    ASSERT_EQ(keyColumn(window), (QStringList{QStringLiteral("货品代码"), QStringLiteral("最少数量")}));
    window.grid()->setText(1, Col::Value, QStringLiteral("它's"));
    // An empty number is 0; a quote in a text is just a character.
    EXPECT_TRUE(preview(window, [](rk::Report& report) {
        EXPECT_EQ(report.recordCount(), 1);
        const QStringList texts = report.pageTexts(1);
        EXPECT_EQ(texts.count(QStringLiteral("它's")), 3);
        EXPECT_TRUE(texts.contains(QStringLiteral("0")));
    }));
}

TEST_F(ReportRunTest, NumbersStandRightWithTheDecimalsOfTheirColumnUnderTheReportsName)
{
    // 7370/13 = 566.923076...; 2.5 and 1.25 need two decimals between them; 10 and 3 none.
    userReport(QStringLiteral("select '甲' as 名称, 7370.0 / 13 as 单价, 2.5 as 折扣, 10 as 数量, 10.0 as 重量 "
                              "union all select '乙', 3, 1.25, 3, 4.0"));
    frmReportFind window;
    bool shown = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog& preview) {
        shown = true;
        EXPECT_TRUE(preview.windowTitle().endsWith(QStringLiteral("货品收发"))) << preview.windowTitle().toStdString();
        rk::Report& report = *window.report();
        EXPECT_EQ(report.title(), QStringLiteral("货品收发"));
        // The price column needs four decimals for 566.9231, so the 3 below it shows as 3.0000.
        // The weights 10.0 and 4.0 need none and show as 10 and 4.
        const QStringList texts = report.pageTexts(1);
        for (const char* text : {"货品收发", "566.9231", "3.0000", "2.50", "1.25", "10", "3", "4"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join(QLatin1Char('|')).toStdString();
        const auto& columns = report.layout().columns;
        // An ASSERT cannot leave a lambda that returns a value, so the checks go on after a wrong
        // count; hence the test for empty before columns[0] is read.
        EXPECT_EQ(columns.size(), 5u);
        EXPECT_FALSE(!columns.empty() && (columns[0].align & Qt::AlignRight));
        for (size_t c = 1; c < columns.size(); ++c)
            EXPECT_TRUE(columns[c].align & Qt::AlignRight) << c;
        return int(QDialog::Rejected);
    });
    window.cmdXPOK_Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReportRunTest, ATemplateWithoutAFieldOfTheRowsSaysSoAndStillPreviews)
{
    // userReport would store the standard template. The case needs one without a field named 代码,
    // so the report is added here with its own template.
    state().lngCurrentReportId = addReport(QStringLiteral("入库"), QStringLiteral("select fnumber as 代码 from tblItem"),
                                           rk::TemplateIo::toJson(rk::DefaultTemplates::report(102)));
    frmReportFind window;
    bool shown = false;
    prompts.onDialog(QStringLiteral("rkPreviewDialog"), [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    });
    window.cmdXPOK_Click();
    EXPECT_TRUE(shown);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("报表模板中没有一个字段与SQL语句查询出的列同名")));
}

TEST_F(ReportRunTest, TheKeyCaptionIsInViewWhenTheWindowOpens)
{
    userReport(QString::fromUtf8(kMovementSql));
    frmReportFind window;
    window.show();
    QCoreApplication::processEvents();
    ui::SpreadGrid& grid = *window.grid();
    // The active cell is in the value column; a grid that scrolled right to show it could push the
    // caption out of view.
    EXPECT_LE(grid.leftColumn(), int(Col::Caption));
    EXPECT_FALSE(grid.isColumnHidden(Col::Caption));
    EXPECT_EQ(grid.activeCol(), int(Col::Value));
}

TEST_F(ReportRunTest, TheListOpensTheRunOfTheChosenReport)
{
    addReport(QStringLiteral("第一"), QStringLiteral("select 1 as x"));
    const qint64 second = addReport(QStringLiteral("第二"), QStringLiteral("select '@开始日期' as d"));
    frmSelfReportMain list;
    list.list()->setCurrentRow(2);
    prompts.onDialog(QStringLiteral("frmReportFind"), [](QDialog& dialog) {
        auto& run = static_cast<frmReportFind&>(dialog);
        EXPECT_EQ(run.sqlText(), QStringLiteral("select '@开始日期' as d"));
        EXPECT_EQ(run.grid()->rowCount(), 2);
        return int(QDialog::Rejected);
    });
    Q_EMIT list.list()->doubleClicked(2, 1);
    EXPECT_EQ(state().lngCurrentReportId, second);
    // Nothing pending means the queued handler ran; had the query window not opened, the checks
    // inside the handler would have been skipped silently.
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ReportRunTest, AnAccountSetThatCannotBeOpenedStopsWithItsMessage)
{
    userReport(QStringLiteral("select 1 as x"));
    frmReportFind window;
    // The window already holds the report; only now is the path changed, so the failure comes from
    // the run and not from loading the report.
    state().connection.filePath = folder() + QStringLiteral("/不存在.qv");
    window.cmdXPOK_Click();
    const QStringList messages = prompts.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("数据库不存在或服务器拒绝访问!")));
    EXPECT_EQ(messages[1], QStringLiteral("数据库连接失败!"));
}

} // namespace
