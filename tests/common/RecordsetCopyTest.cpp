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
    EXPECT_EQ(report.fieldCount(), 3);
    EXPECT_EQ(report.recordCount(), 2);
    const QStringList texts = report.pageTexts(1);
    EXPECT_TRUE(texts.contains(QStringLiteral("0101"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("贴片电阻"))) << texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
