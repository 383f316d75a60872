/*
 * Tests of how a saved bill becomes a printed report. The basic path is the same in the cases that
 * print: a template is loaded or built by hand, a view gives the bill's rows, fetchRecord copies
 * them into the report, and pageTexts returns what a page prints. Rows and template meet only
 * through field names, so the cases vary the two sides separately. The editor cases run that path
 * through initReport, while the selling total is checked on rows made by a query, with no bill
 * stored.
 */
#include "billframe/store/BillPrinting.h"
#include "common/BillKinds.h"
#include "common/mdlMain.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/ShopPrint.h"
#include "billframe/editor/frmMainBill.h"
#include "platform/report/Report.h"
#include "tests/billframe/BillFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

class BillPrintingTest : public BillFixture {
protected:
    // Saves items 13, 21 and 14, which print as 0101, 0201 and 0102. They are deliberately out of
    // order by id and by number, so rows sorted by item would not match the order the lines were
    // entered in.
    qint64 saveThreeLines()
    {
        BillSaver saver(db(), layout());
        const SaveResult saved = saver.insertBill(bill({{13, 4, 0.5}, {21, 2, 1.25}, {14, 1, 3}}), context());
        return saved.billId;
    }
    // Builds a grid with one column per field. The columns get no titles, so a page's texts are
    // the cell values alone and can be compared as one exact list.
    static rk::Template plainGrid(const QList<std::pair<const char*, rk::FieldType>>& fields)
    {
        rk::Template t;
        t.grid.enabled = true;
        for (const auto& [name, type] : fields) {
            t.fields.push_back({QLatin1String(name), type});
            rk::GridColumn c;
            c.field = QLatin1String(name);
            c.width = 3000; // wide enough for a bill number, which a narrower cell would cut with …
            t.grid.columns.push_back(c);
        }
        return t;
    }
};

TEST_F(BillPrintingTest, RecordsFollowTheLinesAndPairFieldsByNameInAnyCase)
{
    const qint64 id = saveThreeLines();
    rk::Report report;
    report.setTemplate(plainGrid({{"FITEMIDNUMBER", rk::FieldType::Text}, {"fQty", rk::FieldType::Float},
                                  {"nosuchcolumn", rk::FieldType::Text}, {"FBILLNO", rk::FieldType::Text}}));
    const db::Recordset rows = billprinting::billRows(db(), QStringLiteral("vGIn"), id);
    // Connected before generate, which asks for the records through this signal. The rows are
    // captured by reference and so must outlive the call.
    QObject::connect(&report, &rk::Report::fetchRecord, &report, [&] { mdlMain::GRFetchRecordFromRecordset(report, rows); });
    report.generate();
    ASSERT_EQ(report.recordCount(), 3);
    // The number is assigned during the save, so it is read back rather than written into the
    // expectation.
    const QString billNo = db().scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {id}).toString();
    // The unpaired field prints nothing in every row.
    EXPECT_EQ(report.pageTexts(1), (QStringList{QStringLiteral("0101"), QStringLiteral("4"), billNo,
                                                QStringLiteral("0201"), QStringLiteral("2"), billNo,
                                                QStringLiteral("0102"), QStringLiteral("1"), billNo}));

    rk::Report empty;
    // An id without a bill is no error: the view gives no rows and no record is added. An unknown
    // view, by contrast, throws.
    mdlMain::GRFetchRecordFromRecordset(empty, billprinting::billRows(db(), QStringLiteral("vGIn"), 99999));
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_THROW(billprinting::billRows(db(), QStringLiteral("vNoSuchView"), id), std::exception);
}

TEST_F(BillPrintingTest, TheStoredTemplateNamesItsViewAndAMissingOneFallsBackToTheDefault)
{
    rk::Report report;
    // Starts as true so that the false expected below can only come from loadTemplate writing it.
    bool usedDefault = true;
    EXPECT_EQ(billprinting::loadTemplate(db(), 1, QStringLiteral("vGIn"), report, &usedDefault), QStringLiteral("vGIn"));
    EXPECT_FALSE(usedDefault);
    EXPECT_GT(report.fieldCount(), 0);

    // Only the name in the row changes. It is returned as stored, in place of the view passed in,
    // and no rows are read from it here.
    db().execute(QStringLiteral("UPDATE tblBillPrint SET fViewName = 'vPrintOwn' WHERE ftypeid = 1"));
    EXPECT_EQ(billprinting::loadTemplate(db(), 1, QStringLiteral("vGIn"), report), QStringLiteral("vPrintOwn"));

    db().execute(QStringLiteral("DELETE FROM tblBillPrint WHERE ftypeid = 1"));
    // A new report, since the first one still holds fields from the stored template and would pass
    // the field count without any fallback.
    rk::Report fallback;
    EXPECT_EQ(billprinting::loadTemplate(db(), 1, QStringLiteral("vGIn"), fallback, &usedDefault), QStringLiteral("vGIn"));
    EXPECT_TRUE(usedDefault);
    EXPECT_GT(fallback.fieldCount(), 0);
}

TEST_F(BillPrintingTest, EditorPrintsOnlySavedBillsAndKeepsTheModulesView)
{
    frmMainBill fresh(state);
    fresh.MenuPreview_Click();
    EXPECT_EQ(prompts.messages(), QStringList{QStringLiteral("请选保存单据!")});
    fresh.close();

    db().execute(QStringLiteral("UPDATE tblBillPrint SET fViewName = 'vGIn' WHERE ftypeid = 1"));
    frmMainBill editor(state, EditorOpening{.mode = EditorOpening::Modify, .billId = saveThreeLines()});
    std::unique_ptr<rk::Report> report = editor.initReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title(), QStringLiteral("采购入库单"));
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    dir.mkpath(QStringLiteral("."));
    const QString pdf = dir.filePath(QStringLiteral("bill-in.pdf"));
    // The test does not call generate itself; the three records counted next have been fetched by
    // the time the export returns.
    ASSERT_TRUE(report->exportPdf(pdf));
    EXPECT_EQ(report->recordCount(), 3);
    EXPECT_EQ(state.gBillView, QStringLiteral("vGIn"));
    // Page 1 as a picture, for looking at.
    const QSize twips = report->pageSizeTwips(1);
    // At 15 twips to a pixel (1440 to the inch, so 96 dpi) a page 12000 twips wide becomes 800
    // pixels. The painter is scaled by the same ratio, so renderPage can draw in twips.
    QImage page(twips.width() / 15, twips.height() / 15, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(1.0 / 15, 1.0 / 15);
    report->renderPage(painter, 1);
    // Painting has to end before the image is saved.
    painter.end();
    EXPECT_TRUE(page.save(dir.filePath(QStringLiteral("bill-in-page1.png"))));
}

// An issue printed for whoever may not see costs keeps its template's layout: every column with
// its title and width, 单价 and 金额 (the demo's first issue: 30, 40, 50 and 32, 152 in all)
// printing blank, their total too.
TEST_F(BillPrintingTest, AnIssuePrintedWithoutCostKeepsItsCostColumnsBlank)
{
    constexpr int Issue = 3;
    const qint64 id = db().scalar(QStringLiteral("SELECT min(finterid) FROM icstockbill WHERE ftrantype = ?"), {Issue}).toLongLong();
    // Prints the issue with or without costs. The flag acts in two places, on the loaded template
    // and on the rows read, and the template is copied out after any blanking so that the two
    // layouts can be compared.
    const auto printed = [&](bool withCost, rk::Template* kept) {
        rk::Report report;
        const QString view = billprinting::loadTemplate(db(), Issue, billkinds::of(Issue).view, report);
        if (!withCost)
            billprinting::blankCost(report);
        *kept = report.tmpl();
        const db::Recordset rows = billprinting::billRows(db(), view, id, withCost);
        QObject::connect(&report, &rk::Report::fetchRecord, &report, [&report, rows] { mdlMain::GRFetchRecordFromRecordset(report, rows); });
        report.generate();
        return report.pageTexts(1);
    };
    rk::Template full, blank;
    const QStringList withCost = printed(true, &full);
    const QStringList withoutCost = printed(false, &blank);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(blank.grid.columns.size(), full.grid.columns.size());
    for (std::size_t c = 0; c < full.grid.columns.size(); ++c) {
        EXPECT_EQ(blank.grid.columns[c].title, full.grid.columns[c].title);
        EXPECT_EQ(blank.grid.columns[c].width, full.grid.columns[c].width);
    }
    for (const QString& title : {QStringLiteral("单价"), QStringLiteral("金额")})
        EXPECT_TRUE(withoutCost.contains(title)) << title.toStdString() << ": " << withoutCost.join(u'|').toStdString();
    // One line's price and the total. Finding them in the full print first shows that their
    // absence from the other means something.
    for (const QString& cost : {QStringLiteral("30.00"), QStringLiteral("152.00")}) {
        EXPECT_TRUE(withCost.contains(cost)) << cost.toStdString() << ": " << withCost.join(u'|').toStdString();
        EXPECT_FALSE(withoutCost.contains(cost)) << cost.toStdString() << ": " << withoutCost.join(u'|').toStdString();
    }
    // A blank total must not turn into a printed zero. The list is searched for a whole text, so a
    // value such as 10.00 would not match.
    EXPECT_FALSE(withoutCost.contains(QStringLiteral("0.00"))) << withoutCost.join(u'|').toStdString();
}

// The delivery note's total, in figures and in words, adds each line's selling amount as the
// line shows it: 2.675 (its double a hair below) is 2.68, 1.005 is 1.01, 369 cents in all.
TEST_F(BillPrintingTest, TheSellingTotalAddsTheLinesAsTheyShow)
{
    const db::Recordset rows = db().query(QStringLiteral("SELECT CAST(2.675 AS REAL) AS famountTax UNION ALL SELECT CAST(1.005 AS REAL)"));
    EXPECT_EQ(ShopPrint::sellingCents(rows), 369);
}

// Lines whose total the words cannot write (10^16 yuan and past) give no total, where adding
// their cents would once overflow: two lines of 5e16 printed -8446744073709551616 cents.
TEST_F(BillPrintingTest, ASellingTotalPastTheWordsGivesNoTotal)
{
    // The limit applies on both signs and is itself excluded: 4e15 + 5e15 yuan is 9e17 cents and
    // passes, 5e15 + 5e15 is exactly 10^16 yuan and gives none. The last pair would cancel to
    // zero, yet gives no total because each line alone is past the limit.
    const struct { const char* first; const char* second; std::optional<qint64> cents; } cases[] = {
        {"4e15", "5e15", 900000000000000000},
        {"-4e15", "-5e15", -900000000000000000},
        {"5e15", "5e15", std::nullopt},
        {"5e16", "5e16", std::nullopt},
        {"1e17", "-1e17", std::nullopt},
    };
    for (const auto& c : cases) {
        const db::Recordset rows = db().query(QStringLiteral("SELECT CAST(%1 AS REAL) AS famountTax UNION ALL SELECT CAST(%2 AS REAL)")
                                                  .arg(QLatin1String(c.first), QLatin1String(c.second)));
        EXPECT_EQ(ShopPrint::sellingCents(rows), c.cents) << c.first << " + " << c.second;
    }
}

// With all kinds kept every bill carries the shop's name above its head, 单位名称 first and the
// set's name where that is empty; without them the bill prints as it always did.
TEST_F(BillPrintingTest, TheShopsNameHeadsABillOnlyWithAllKindsKept)
{
    db().execute(QStringLiteral("UPDATE tblStockInfo SET fOrgName = '兴隆五金店'"));
    frmMainBill editor(state, EditorOpening{.mode = EditorOpening::Modify, .billId = saveThreeLines()});
    // Builds a new report from the same open editor on each call, so changes to the table or the
    // session show without reopening the bill.
    const auto texts = [&] {
        std::unique_ptr<rk::Report> report = editor.initReport();
        report->generate();
        return report->pageTexts(1);
    };
    const QStringList plain = texts();
    // The shop's name is already stored at this point, so its absence comes from the session and
    // not from missing data.
    EXPECT_FALSE(plain.contains(QStringLiteral("兴隆五金店"))) << plain.join(u'|').toStdString();
    setSession([](Session& s) { s.gDefaultStockId = 1; });
    const QStringList headed = texts();
    // Exactly one text more: the heading is added and nothing else on the page appears or drops
    // out.
    EXPECT_EQ(headed.size(), plain.size() + 1);
    EXPECT_TRUE(headed.contains(QStringLiteral("兴隆五金店"))) << headed.join(u'|').toStdString();
    db().execute(QStringLiteral("UPDATE tblStockInfo SET fOrgName = ''"));
    const QString setName = db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 15")).toString();
    // An empty set name would make the fallback check below meaningless.
    ASSERT_FALSE(setName.isEmpty());
    EXPECT_TRUE(texts().contains(setName));
}

} // namespace
