/*
 * Runs reports on rows queried from the fixture's database and checks what reaches the first page.
 * Each test sets a template, connects a fetchRecord handler that hands the recordset to
 * mdlMain::GRFetchRecordFromRecordset, and only then calls generate(). One leaves the columns to
 * the data, the other binds a declared text field.
 */
#include "common/mdlMain.h"
#include "platform/report/Report.h"
#include "tests/support/AccountSetFixture.h"

namespace {

class RecordsetCopyTest : public testing_support::AccountSetFixture {};

TEST_F(RecordsetCopyTest, TemplateThatBuildsItsColumnsFromTheDataPrintsEverySqlColumn)
{
    rk::Template t;
    t.grid.enabled = true;
    t.grid.autoColumns = true;
    rk::Report report;
    report.setTemplate(t);
    const db::Recordset rows = db().query(
        QStringLiteral("SELECT fnumber AS 代码, fname AS 名称, NULL AS 备注 FROM icitem WHERE fnumber IN ('0101', '0102') ORDER BY fnumber"));
    QObject::connect(&report, &rk::Report::fetchRecord, &report,
                     [&] { mdlMain::GRFetchRecordFromRecordset(report, rows); });
    report.generate();
    // No field is added by hand, so all 3 come from the query; 备注 counts though it is NULL in both
    // rows.
    EXPECT_EQ(report.fieldCount(), 3);
    EXPECT_EQ(report.recordCount(), 2);
    const QStringList texts = report.pageTexts(1);
    EXPECT_TRUE(texts.contains(QStringLiteral("0101"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("贴片电阻"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(RecordsetCopyTest, TextFieldBoundToANumberColumnPrintsItInPlainDecimals)
{
    rk::Template t;
    t.grid.enabled = true;
    t.grid.autoColumns = false;
    rk::GridColumn column;
    column.title = QStringLiteral("数量");
    column.field = QStringLiteral("qty");
    column.width = 4000;
    t.grid.columns = {column};
    rk::Report report;
    report.setTemplate(t);
    // Declared as text, so the number must be turned into a string on its way in.
    report.addField(QStringLiteral("qty"), rk::FieldType::Text);
    const db::Recordset rows = db().query(QStringLiteral("SELECT 3000000.0 AS qty UNION ALL SELECT 30000000000.5 UNION ALL SELECT 0.000001"));
    QObject::connect(&report, &rk::Report::fetchRecord, &report,
                     [&] { mdlMain::GRFetchRecordFromRecordset(report, rows); });
    report.generate();
    ASSERT_EQ(report.recordCount(), 3);
    const QStringList texts = report.pageTexts(1);
    // contains() compares whole strings, so 3000000.0 must print without its ".0", and neither
    // 3e+06 nor 1e-06 would pass.
    for (const char* shown : {"3000000", "30000000000.5", "0.000001"})
        EXPECT_TRUE(texts.contains(QLatin1String(shown))) << shown << ": " << texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
