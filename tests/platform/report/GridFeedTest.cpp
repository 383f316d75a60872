/*
 * Feeds grids into reports and checks the records, column widths and printed texts that come out.
 * Visible grid columns are matched by position to the template's fields, counted from 1, and grid
 * rows from a given first row become records, the 合计 row among them. Each test sets a template on
 * the report before feeding it, because the field types and the total width to scale to come from
 * there. Results are read from the report's first page, where an empty cell contributes no text.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/GridFeed.h"
#include "platform/report/GridSource.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"

#include <gtest/gtest.h>

namespace {

// A result grid shaped like the stock-level comparison by batch: hidden key column 0, then
// code, name, model, batch, min, max, stock, over, short, unit; a 合计 row last.
class ComparisonGrid {
public:
    ComparisonGrid()
    {
        grid.setColumnCount(11);
        grid.setFixedRows(1);
        const QStringList titles{"", "货品代码", "货品名称", "规格型号", "批次", "最低库存", "最高库存",
                                 "实存数量", "超出", "缺少", "计量单位"};
        // Each width differs from its neighbour's, 1100 for column 1 up to 2000 for column 10, so
        // a width that lands on the wrong report column shows up.
        for (int c = 0; c < titles.size(); ++c) {
            grid.setText(0, c, titles[c]);
            grid.setColumnWidthTwips(c, 1000 + 100 * c);
        }
        grid.setColumnHidden(0, true);
        grid.appendRow(QStringLiteral("k1\t01.001\t螺丝\tM3\tB1\t10\t100\t120\t20\t\t个"));
        grid.appendRow(QStringLiteral("k2\t01.002\t螺母\tM3\tB2\t5\t50\t\t\t5\t个"));
        grid.appendRow(QStringLiteral("k3\t01.003\t垫片\t\tB3\t1\t9\t3\t\t\t片"));
        grid.appendRow(QStringLiteral("\t合计\t\t\t\t\t\t123\t20\t5\t"));
    }
    ui::FlexGrid grid;
};

QStringList rowTexts(const rk::Report& report)
{
    const QStringList page = report.pageTexts(1);
    // 计量单位 is the last visible heading, so what follows it is the records and then the footer.
    // Were the heading not found, indexOf would give -1 and the whole page would be returned.
    const int firstRow = int(page.indexOf(QStringLiteral("计量单位"))) + 1;
    return page.mid(firstRow);
}

} // namespace

TEST(reportGridFeed, AHiddenColumnShiftsTheFieldNumbers)
{
    ComparisonGrid g;
    // With columns 0 and 4 hidden, 最低库存 in grid column 5 becomes field 4 and each later column
    // moves up with it.
    g.grid.setColumnHidden(4, true);   // by item: the batch column is not shown
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(64));
    rk::feedGrid(report, *rk::gridSource(g.grid), 1, rk::WidthMode::ScaleToTemplate);
    ASSERT_EQ(report.recordCount(), 4);
    const QStringList rows = rowTexts(report);
    // The empty 缺少 of row 1 arrives as 0 and prints blank (zero blanking).
    EXPECT_EQ(rows.mid(0, 8), (QStringList{"01.001", "螺丝", "M3", "10", "100", "120", "20", "个"}));
    // Nine columns are shown but only seven texts are printed, because the stock and over cells of
    // this row are empty.
    EXPECT_EQ(rows.mid(8, 7), (QStringList{"01.002", "螺母", "M3", "5", "50", "5", "个"}));
    EXPECT_TRUE(rows.contains(QStringLiteral("合计")));
    const int total = int(rows.indexOf(QStringLiteral("合计")));
    EXPECT_EQ(rows.mid(total, 4), (QStringList{"合计", "123", "20", "5"}));
    EXPECT_TRUE(rows.value(total + 4).startsWith(QStringLiteral("打印日期："))) << "合计 is the last record";
}

TEST(reportGridFeed, HiddenRowsAreSkippedAndFirstRowIsHonoured)
{
    ComparisonGrid g;
    // Row numbers count the header as row 0, so row 2 is the 螺母 line.
    g.grid.setRowHidden(2, true);
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(65));
    rk::feedGrid(report, *rk::gridSource(g.grid), 1, rk::WidthMode::ScaleToTemplate);
    EXPECT_EQ(report.recordCount(), 3);
    EXPECT_FALSE(rowTexts(report).contains(QStringLiteral("螺母")));
    // Clearing first means the count below can come only from the second feed: rows 3 and 4, which
    // are 垫片 and 合计.
    report.clearRecords();
    rk::feedGrid(report, *rk::gridSource(g.grid), 3, rk::WidthMode::ScaleToTemplate);
    EXPECT_EQ(report.recordCount(), 2);
}

TEST(reportGridFeed, WidthsScaleToTheTemplateOrPassUnchanged)
{
    ComparisonGrid g;
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(65));
    // The template's total has to be read before the feed, which replaces the column widths.
    int templateTotal = 0;
    for (int n = 1; n <= report.columnCount(); ++n)
        templateTotal += report.columnWidth(n);
    rk::feedGrid(report, *rk::gridSource(g.grid), 1, rk::WidthMode::ScaleToTemplate);
    int scaledTotal = 0;
    for (int n = 1; n <= report.columnCount(); ++n) {
        scaledTotal += report.columnWidth(n);
        if (n > 1)
            EXPECT_GT(report.columnWidth(n), report.columnWidth(n - 1)) << "proportions follow the grid";
    }
    // Rounding to whole twips may shift each column by up to one, so the totals may differ by as
    // many twips as there are columns.
    EXPECT_LE(std::abs(scaledTotal - templateTotal), report.columnCount());

    g.grid.setColumnWidthTwips(2, 1305);
    // If a zero-width column were skipped like a hidden one, report column 5 would take the 1600
    // of grid column 6.
    g.grid.setColumnWidthTwips(5, 0);
    rk::feedGrid(report, *rk::gridSource(g.grid), 1, rk::WidthMode::AsGrid);
    EXPECT_EQ(report.columnWidth(1), 1100);
    EXPECT_EQ(report.columnWidth(2), 1305);
    EXPECT_EQ(report.columnWidth(5), 0) << "a visible column of width 0 still counts";
    EXPECT_EQ(report.columnWidth(6), 1600);
}

TEST(reportGridFeed, FieldsAreFilledByType)
{
    ui::FlexGrid grid;
    grid.setColumnCount(4);
    grid.setFixedRows(1);
    for (int c = 0; c < 4; ++c)
        grid.setText(0, c, QStringLiteral("c%1").arg(c));
    // The last column holds 1, 0 and 1 to show that a Boolean field ignores its cell: none of
    // these values appears in the page texts.
    grid.appendRow(QStringLiteral("2024-03-05\t\tx\t1"));
    grid.appendRow(QStringLiteral("not a date\t7.5\ty\t0"));
    // 合计 falls in the date field here and can't be read as a date, so the caption is lost and only
    // 7.5 prints.
    grid.appendRow(QStringLiteral("合计\t7.5\t\t1"));

    rk::Template t;
    t.fields = {{"f1", rk::FieldType::DateTime}, {"f2", rk::FieldType::Float},
                {"f3", rk::FieldType::Text}, {"f4", rk::FieldType::Boolean}};
    t.grid.enabled = true;
    for (const char* f : {"f1", "f2", "f3", "f4"}) {
        rk::GridColumn c;
        c.field = QString::fromLatin1(f);
        c.format = c.field == QLatin1String("f1") ? QStringLiteral("yyyy年M月d日") : QString();
        t.grid.columns.push_back(c);
    }
    rk::Report report;
    report.setTemplate(t);
    rk::feedGrid(report, *rk::gridSource(grid), 1, rk::WidthMode::ScaleToTemplate);
    // Unreadable dates stay empty, empty numbers become 0, booleans are never set.
    EXPECT_EQ(report.pageTexts(1), (QStringList{"2024年3月5日", "0", "x", "7.5", "y", "7.5"}));
}

// 收发存汇总表 as a list shows it: prices to six places, as the set keeps them, and a 合计 of
// 期末结存 金额 of 1,000,008,642,506.63. Printed, each price keeps its six places and the total
// prints whole, its column taking the room from the others, never as "###".
TEST(reportGridFeed, FiguresPrintWithThePlacesShownAndWhole)
{
    ui::FlexGrid grid;
    const QStringList groups{"期初结存", "本期收入", "本期发出", "期末结存"};
    // Six leading columns, four groups of three and two limits make 20 columns. With the first
    // hidden, 19 are fed, and those after index 5 carry number formats.
    QStringList titles{"", "级次", "货品代码", "货品名称", "规格型号", "计量单位"};
    for (const QString& group : groups)
        titles << group + "数量" << group + "单价" << group + "金额";
    titles << "最低库存" << "最高库存";
    grid.setColumnCount(int(titles.size()));
    grid.setFixedRows(1);
    for (int c = 0; c < titles.size(); ++c) {
        grid.setText(0, c, titles[c]);
        grid.setColumnWidthTwips(c, 900);
        if (c > 5)
            grid.setColumnFormat(c, titles[c].endsWith("单价") ? "#,###0.######" : "#,###0.00");
    }
    grid.setColumnHidden(0, true);
    grid.appendRow("\t1\t0101\t螺丝\tM3\t个\t10\t12.345678\t123.46\t\t\t\t\t\t\t10\t12.345678\t123.46\t\t");
    // This price equals its amount since the quantity is 1. Added to 123.46, it gives the total
    // 1000008642506.63 in the last row.
    grid.appendRow("\t1\t0102\t螺母\tM3\t个\t1\t1000008642383.17\t1000008642383.17\t\t\t\t\t\t\t1\t1000008642383.17\t1000008642383.17\t\t");
    grid.appendRow("\t合计\t\t\t\t\t11\t\t1000008642506.63\t\t\t\t\t\t\t11\t\t1000008642506.63\t\t");
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(68));
    rk::feedGrid(report, *rk::gridSource(grid), 1, rk::WidthMode::ScaleToTemplate);
    const QStringList page = report.pageTexts(1);
    // The price stands once under 期初结存 and once under 期末结存, hence two. The same holds for the
    // total amount below.
    EXPECT_EQ(page.count(QStringLiteral("12.345678")), 2) << page.join(u'|').toStdString();
    EXPECT_EQ(page.count(QStringLiteral("1,000,008,642,506.63")), 2) << page.join(u'|').toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("###"))) << page.join(u'|').toStdString();
    EXPECT_TRUE(report.narrowColumns().isEmpty()) << report.narrowColumns().join(u'|').toStdString();
    int widths = 0;
    for (int n = 1; n <= report.columnCount(); ++n)
        widths += report.columnWidth(n);
    // The wide column must gain its room from the other columns, not by pushing the table past the
    // body of the page.
    EXPECT_LE(widths, report.tmpl().page.bodyRect().width());
}
