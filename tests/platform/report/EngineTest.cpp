/*
 * Lays out small reports and checks what each page prints, mostly as a flat list of texts in
 * drawing order. A test sets a template, posts records and then asks for pages, page counts or the
 * layout. Blank cells leave no entry in the list, so expected values are found by counting the
 * texts that were really drawn. Together the tests cover column titles, value formats, totals, the
 * placing of bands and the way columns and rows are sized.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <gtest/gtest.h>

using rktest::allPageTexts;
using rktest::gridTemplate;
using rktest::post;

namespace {

rk::Box textBox(const QString& text, int height = 300)
{
    rk::Box b;
    b.text = text;
    b.geom = QRect(0, 0, 3000, height);
    return b;
}

// Builds a box that prints a field's value after a fixed prefix: with prefix "PH " and the value
// a1 it prints "PH a1".
rk::Box fieldBox(const QString& field, const QString& prefix = {})
{
    rk::Box b;
    b.kind = rk::BoxKind::Field;
    b.source = field;
    b.text = prefix;
    b.geom = QRect(0, 0, 3000, 300);
    return b;
}

// Counts from 1, so a text tells which record it came from: a5 belongs to the fifth. The last
// value is an integer, which the number column prints with two decimals, 5 as 5.00.
QList<QVariantList> numberedRows(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i), i};
    return rows;
}

} // namespace

TEST(reportEngine, TitlesRepeatOnEveryPageAndRowsFlowOn)
{
    rk::Report report;
    // Four rows fit a page, so ten records fall into pages of 4, 4 and 2. Each page starts with
    // three column titles, which is why its first record begins at index 3.
    report.setTemplate(gridTemplate(4));
    post(report, numberedRows(10));
    const auto pages = allPageTexts(report);
    ASSERT_EQ(pages.size(), 3);
    for (const QStringList& page : pages)
        EXPECT_EQ(page.mid(0, 3), (QStringList{"甲", "乙", "数"}));
    EXPECT_EQ(pages[0].mid(3, 3), (QStringList{"a1", "b1", "1.00"}));
    EXPECT_EQ(pages[1].mid(3, 3), (QStringList{"a5", "b5", "5.00"}));
    EXPECT_EQ(pages[2].mid(3), (QStringList{"a9", "b9", "9.00", "a10", "b10", "10.00"}));
}

TEST(reportEngine, GroupTitlesMergeOverTheirColumns)
{
    rk::Template t = rk::DefaultTemplates::report(68);
    // The header's own boxes are removed so that their text cannot add to the counts below.
    t.band(rk::BandKind::ReportHeader).boxes.clear();
    rk::Report report;
    report.setTemplate(t);
    const QStringList page = report.pageTexts(1);
    // A group title is printed once across its columns, while the 数量 beneath it appears once for
    // each of the four groups. 级次 belongs to no group and must not be printed twice either.
    for (const char* group : {"期初结存", "本期收入", "本期发出", "期末结存"})
        EXPECT_EQ(page.count(QString::fromUtf8(group)), 1) << group;
    EXPECT_EQ(page.count(QStringLiteral("数量")), 4);
    EXPECT_EQ(page.count(QStringLiteral("级次")), 1);
}

TEST(reportEngine, ValuesAreFormattedAndZeroBlanked)
{
    rk::Template t = gridTemplate();
    t.fields.push_back({QStringLiteral("d"), rk::FieldType::DateTime});
    // The columns are copied before the grid's list is replaced. The same number thus prints side
    // by side in two formats, and only the second copy leaves zeros blank.
    rk::GridColumn zero = t.grid.columns[2];
    zero.zeroBlank = true;
    zero.format = QStringLiteral("#,###0.##");
    rk::GridColumn date = t.grid.columns[0];
    date.field = QStringLiteral("d");
    t.grid.columns = {t.grid.columns[2], zero, date};
    rk::Report report;
    report.setTemplate(t);
    // Cells that print nothing are left out of the expected list. The text "0" counts as a number:
    // it gives 0.00 in the first column and a blank in the second. Text that is no number, or no
    // real date such as 2024-02-30, prints as it stands.
    struct Case { QVariant n; QVariant d; QStringList printed; };
    const Case cases[] = {
        {1234.5, QStringLiteral("2024-03-05"), {"1,234.50", "1,234.5", "2024-03-05"}},
        {QStringLiteral("0"), QDate(2024, 1, 2), {"0.00", "2024-01-02"}},
        {0, QStringLiteral("合计"), {"0.00", "合计"}},
        {QStringLiteral("n/a"), QVariant(), {"n/a", "n/a"}},
        {QVariant(), QStringLiteral("2024-02-30"), {"2024-02-30"}},
    };
    for (const Case& c : cases)
        post(report, {{QString(), QString(), c.n, c.d}});
    // Skips the three column titles.
    const QStringList page = report.pageTexts(1).mid(3);
    QStringList expected;
    for (const Case& c : cases)
        expected << c.printed;
    EXPECT_EQ(page, expected);
}

TEST(reportEngine, BillTotalRowSumsAndHeadFieldsShowTheFirstRecord)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::bill(1));
    report.setTitle(QStringLiteral("采购入库单"));
    const QStringList names{"fbillno", "fdate", "fsupplyidName", "fitemIdNumber", "fqty", "fPrice", "famount"};
    // Some quantities and amounts are given as text on purpose, and the total must add them as
    // numbers: 2 + 1.5 + 0 = 3.50 and 7 + 15 + 0 = 22.00. The unit price is not summed, so the
    // amount follows the quantity directly in the list of texts.
    const QList<QVariantList> lines{{"WIN001", "2024-05-06", "东方公司", "01.001", 2, 3.5, 7},
                                    {"WIN001", "2024-05-06", "东方公司", "01.002", "1.5", 10, "15"},
                                    {"WIN001", "2024-05-06", "东方公司", "01.003", 0, 0, 0}};
    for (const QVariantList& line : lines) {
        report.appendRecord();
        for (int i = 0; i < names.size(); ++i)
            report.fieldByName(names[i]).setValue(line[i]);
        report.postRecord();
    }
    const QStringList page = report.pageTexts(1);
    EXPECT_EQ(page.mid(0, 4), (QStringList{"采购入库单", "编号：WIN001", "日期：2024-05-06", "供应商：东方公司"}));
    const int total = int(page.indexOf(QStringLiteral("合计")));
    ASSERT_GE(total, 0);
    EXPECT_EQ(page.mid(total, 3), (QStringList{"合计", "3.50", "22.00"})) << "every number column with its two decimals";
    EXPECT_TRUE(page.contains(QStringLiteral("01.003")));
    // The row number is drawn just before the item number, so the text "3" must stand one place
    // ahead of 01.003.
    EXPECT_EQ(page.indexOf(QStringLiteral("3")), page.indexOf(QStringLiteral("01.003")) - 1) << "row numbers count from 1";
    EXPECT_EQ(page.last(), QStringLiteral("第 1 页  共 1 页"));
}

TEST(reportEngine, ReportFooterMovesToANewPageWhenItDoesNotFit)
{
    rk::Template t = gridTemplate(4);
    t.band(rk::BandKind::ReportFooter) = {300, true, {textBox(QStringLiteral("尾"))}};
    // The page holds four rows of 300 twips. Three rows leave just enough room for the footer of
    // 300, four leave none and push it to a second page.
    for (int rows : {3, 4}) {
        rk::Report report;
        report.setTemplate(t);
        post(report, numberedRows(rows));
        const auto pages = allPageTexts(report);
        SCOPED_TRACE(rows);
        ASSERT_EQ(pages.size(), rows == 3 ? 1 : 2);
        EXPECT_EQ(pages.last().last(), QStringLiteral("尾"));
        if (rows == 4)
            EXPECT_EQ(pages.last(), QStringList{"尾"}) << "no column titles on a footer-only page";
    }
}

TEST(reportEngine, BandsShowTheRecordOfTheirPlace)
{
    rk::Template t = gridTemplate(2);
    // Room for the three bands of 300 twips added below, so that two rows still fit the first
    // page.
    t.page.portraitSize.rheight() += 900;
    t.band(rk::BandKind::ReportHeader) = {300, true, {fieldBox("a", "RH ")}};
    t.band(rk::BandKind::PageHeader) = {300, true, {fieldBox("a", "PH ")}};
    t.band(rk::BandKind::PageFooter) = {300, true, {fieldBox("a", "PF ")}};
    rk::Report report;
    report.setTemplate(t);
    post(report, numberedRows(3));
    const auto pages = allPageTexts(report);
    ASSERT_EQ(pages.size(), 2);
    // A page header shows the first record of its page and a page footer the last, here a1 and a2.
    // The second page holds only a3, so both show that one. The report header comes after the page
    // header.
    EXPECT_EQ(pages[0].first(), QStringLiteral("PH a1"));
    EXPECT_EQ(pages[0][1], QStringLiteral("RH a1"));
    EXPECT_EQ(pages[0].last(), QStringLiteral("PF a2"));
    EXPECT_EQ(pages[1].first(), QStringLiteral("PH a3"));
    EXPECT_EQ(pages[1].last(), QStringLiteral("PF a3"));
}

TEST(reportEngine, NoRecordsGivesOnePageWithHeaderTitlesAndFooter)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(62));
    // Header texts are numbered from 1. The date is added to the existing label, as a caller would
    // fill in a report's period.
    report.setHeaderText(2, report.headerText(2) + QStringLiteral(" 2024-01-01"));
    const QStringList page = report.pageTexts(1);
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(page.first(), QStringLiteral("收发单据汇总表"));
    EXPECT_EQ(page[1], QStringLiteral("起始日期： 2024-01-01"));
    EXPECT_TRUE(page.contains(QStringLiteral("入库")));
    EXPECT_TRUE(page.contains(QStringLiteral("制表人：")));
    EXPECT_EQ(page.last(), QStringLiteral("第 1 页  共 1 页"));
}

TEST(reportEngine, OversizedBandsAndRowsAreClippedNotLooped)
{
    rk::Template t = gridTemplate(2);
    // Both bands and every row are far taller than the page. Moving such an item on to the next
    // page would never make it fit, so the engine has to clip it and go on for the page count to
    // stay finite.
    t.band(rk::BandKind::ReportHeader) = {rk::kMaxCoordinate, true, {textBox(QStringLiteral("巨"))}};
    t.band(rk::BandKind::ReportFooter) = {rk::kMaxCoordinate, true, {textBox(QStringLiteral("尾"))}};
    t.grid.rowHeight = rk::kMaxCoordinate;
    rk::Report report;
    report.setTemplate(t);
    post(report, numberedRows(2));
    EXPECT_EQ(report.pageCount(), 3);
    EXPECT_EQ(report.pageTexts(3), QStringList{"尾"});
}

TEST(reportEngine, WrapColumnsGrowTheirRows)
{
    rk::Template t = gridTemplate(4);
    t.grid.columns[1].wrap = true;
    // The column is too narrow for forty characters on one line, so the first row grows beyond the
    // height of four normal rows. It takes up the first page by itself and the second row, still
    // 300 high, moves to the next.
    t.grid.columns[1].width = 600;
    rk::Report report;
    report.setTemplate(t);
    post(report, {{"x", QString(40, QChar(0x5b57)), 1}, {"y", "short", 2}});
    const rk::Layout& layout = report.layout();
    ASSERT_EQ(layout.rowHeights.size(), 2u);
    EXPECT_GT(layout.rowHeights[0], 4 * 300);
    EXPECT_EQ(layout.rowHeights[1], 300);
    EXPECT_EQ(report.pageCount(), 2);
}

TEST(reportEngine, AutoColumnsAndFitWidthUseTheBody)
{
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::userReport());
    // The layout makes one column for each field added here, headed by the field's name, and gives
    // each an equal share of the body.
    for (const char* name : {"fbillno", "fqty", "fnote"})
        report.addField(QString::fromLatin1(name), rk::FieldType::Text);
    post(report, {{"B1", "2", "x"}});
    const rk::Layout& layout = report.layout();
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_EQ(report.pageTexts(1).mid(1, 6), (QStringList{"fbillno", "fqty", "fnote", "B1", "2", "x"}));
    const int body = layout.body.width();
    EXPECT_EQ(layout.columns[0].width, body / 3);

    rk::Template wide = gridTemplate();
    // Three columns of 20000 twips are far wider than the body and have to be shrunk. Rounding
    // each down loses less than one twip, so the sum falls short by less than three.
    for (rk::GridColumn& c : wide.grid.columns)
        c.width = 20000;
    report.setTemplate(wide);
    int total = 0;
    // The layout is asked for again because the template has changed since the one above was
    // taken.
    for (const rk::GridColumn& c : report.layout().columns)
        total += c.width;
    EXPECT_LE(total, report.layout().body.width());
    EXPECT_GT(total, report.layout().body.width() - 3);
    // Only the layout's copy of the columns is shrunk, so the template keeps the widths it was
    // given.
    EXPECT_EQ(report.columnWidth(1), 20000) << "fitting never changes the stored widths";
}
