/*
 * Supplies the template and the record and page helpers that the report tests share. The
 * template's three columns are bound to fields a, b and n, post() fills records in that field
 * order, and allPageTexts() collects what was laid out.
 */
#include "tests/platform/report/ReportTestSupport.h"


namespace rktest {

rk::Template gridTemplate(int rows)
{
    rk::Template t;
    t.title = QStringLiteral("测试");
    t.fields = {{QStringLiteral("a"), rk::FieldType::Text},
                {QStringLiteral("b"), rk::FieldType::Text},
                {QStringLiteral("n"), rk::FieldType::Float}};
    t.grid.enabled = true;
    // The page height computed below relies on both heights being 300: three rows give 567 * 2 +
    // 300 + 900 = 2334.
    t.grid.rowHeight = 300;
    t.grid.titleHeight = 300;
    rk::GridColumn a;
    a.title = QStringLiteral("甲");
    a.field = QStringLiteral("a");
    rk::GridColumn b = a;
    b.title = QStringLiteral("乙");
    b.field = QStringLiteral("b");
    rk::GridColumn n = a;
    n.title = QStringLiteral("数");
    n.field = QStringLiteral("n");
    n.format = QStringLiteral("#,###0.00");
    t.grid.columns = {a, b, n};
    // Room for exactly `rows` detail rows under one title row when asked for.
    if (rows > 0)
        t.page.portraitSize = QSize(t.page.portraitSize.width(), 567 * 2 + 300 + rows * 300);
    return t;
}

void post(rk::Report& report, const QList<QVariantList>& rows)
{
    for (const QVariantList& row : rows) {
        report.appendRecord();
        // Fields count from 1 and cells from 0. A short row leaves its last fields unset.
        for (int i = 0; i < row.size(); ++i)
            report.field(i + 1).setValue(row[i]);
        report.postRecord();
    }
}

QList<QStringList> allPageTexts(const rk::Report& report)
{
    QList<QStringList> pages;
    for (int p = 1; p <= report.pageCount(); ++p)
        pages << report.pageTexts(p);
    return pages;
}

} // namespace rktest
