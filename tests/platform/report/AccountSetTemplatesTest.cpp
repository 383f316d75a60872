/*
 * Loads print templates from an account set's tables and prints two of them with the set's own
 * rows. Every stored bill and report template must equal the built-in one of the same number. For
 * printing, a handler on fetchRecord copies query rows into the report, the report is exported to
 * PDF, and the page texts are then compared with figures computed in SQL.
 */
#include "platform/db/Recordset.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/ValueFormatter.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Pairs report fields with record-set columns by lower-case name, one record per row.
void copyRows(rk::Report& report, db::Recordset& rs)
{
    // Values are set between appendRecord and postRecord. Report fields are numbered from 1, and
    // one whose column is absent or NULL is left unset.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        report.appendRecord();
        for (int n = 1; n <= report.fieldCount(); ++n) {
            rk::Field f = report.field(n);
            if (rs.hasField(f.name()) && !rs.isNull(f.name()))
                f.setValue(rs.value(f.name()));
        }
        report.postRecord();
    }
}

} // namespace

class reportAccountSetTemplates : public testing_support::AccountSetFixture {
protected:
    QByteArray content(const QString& table, const QString& key, int id)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text;
        // only the id is bound.
        return db().scalar(QStringLiteral("SELECT fcontent FROM %1 WHERE %2 = ?").arg(table, key), {id}).toByteArray();
    }
    QString exportPage(rk::Report& report, const QString& name)
    {
        const QString pdf = folder() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        EXPECT_TRUE(report.exportPdf(pdf));
        EXPECT_GT(QFile(pdf).size(), 1000);
        // The picture's path may come back empty, which the caller accepts; the PDF itself is
        // checked above by its size.
        return rktest::pdfPageToPng(pdf, name);
    }
};

TEST_F(reportAccountSetTemplates, EveryShippedRowLoads)
{
    for (int kind : rk::DefaultTemplates::billKinds()) {
        rk::Report report;
        EXPECT_TRUE(report.loadFromBytes(content(QStringLiteral("tblBillPrint"), QStringLiteral("ftypeid"), kind))) << kind;
        // Loading alone is not enough: the stored content must give the same template as the
        // program's built-in one.
        EXPECT_TRUE(report.tmpl() == rk::DefaultTemplates::bill(kind)) << kind;
    }
    for (int id : rk::DefaultTemplates::reportIds()) {
        rk::Report report;
        EXPECT_TRUE(report.loadFromBytes(content(QStringLiteral("tblReportPrint"), QStringLiteral("finterid"), id))) << id;
        EXPECT_TRUE(report.tmpl() == rk::DefaultTemplates::report(id)) << id;
    }
}

TEST_F(reportAccountSetTemplates, BillOfKindOnePrintsFromItsView)
{
    rk::Report report;
    ASSERT_TRUE(report.loadFromBytes(content(QStringLiteral("tblBillPrint"), QStringLiteral("ftypeid"), 1)));
    // Takes the bill with the lowest finterid, so the test depends on no particular number, only
    // on the view having a row.
    const QString billNo = db().scalar(QStringLiteral("SELECT fbillno FROM vGIn ORDER BY finterid LIMIT 1")).toString();
    ASSERT_FALSE(billNo.isEmpty());
    // Connected before the export, which needs the handler in place to get its records; the count
    // is checked only afterwards.
    QObject::connect(&report, &rk::Report::fetchRecord, [&] {
        db::Recordset rs = db().query(QStringLiteral("SELECT * FROM vGIn WHERE fbillno = ? ORDER BY forderid"), {billNo});
        copyRows(report, rs);
    });
    const QString png = exportPage(report, QStringLiteral("bill-1"));
    const int lines = db().scalar(QStringLiteral("SELECT count(*) FROM vGIn WHERE fbillno = ?"), {billNo}).toInt();
    EXPECT_EQ(report.recordCount(), lines);
    const QStringList page = report.pageTexts(1);
    // value() gives an empty string when the page has too few texts, so a short page fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(page.value(1), QStringLiteral("编号：") + billNo);
    EXPECT_TRUE(page.contains(QStringLiteral("合计")));
    const db::Recordset sums = db().query(
        QStringLiteral("SELECT sum(fQty) AS q, sum(fAmount) AS a FROM vGIn WHERE fbillno = ?"), {billNo});
    const int total = int(page.indexOf(QStringLiteral("合计")));
    // indexOf gives -1 when the label is missing; stopping here keeps that from being used as a
    // position below.
    ASSERT_GE(total, 0);
    // The label is followed by the quantity total and then the amount total, each formatted with
    // the same pattern as expected here.
    EXPECT_EQ(page.mid(total, 3),
              (QStringList{"合计", rk::ValueFormatter(rk::FieldType::Float, QStringLiteral("#,###0.00"), false)(sums.value("q")),
                           rk::ValueFormatter(rk::FieldType::Float, QStringLiteral("#,###0.00"), false)(sums.value("a"))}));
    EXPECT_TRUE(png.isEmpty() || QFile::exists(png));
}

TEST_F(reportAccountSetTemplates, Report62PrintsFixtureRows)
{
    rk::Report report;
    ASSERT_TRUE(report.loadFromBytes(content(QStringLiteral("tblReportPrint"), QStringLiteral("finterid"), 62)));
    // The date is added behind the template's own label, so the page shows both: 起始日期： 2024-05-01.
    report.setHeaderText(2, report.headerText(2) + QStringLiteral(" 2024-05-01"));
    report.setHeaderText(3, report.headerText(3) + QStringLiteral(" 2024-05-31"));
    report.setFooterText(2, report.footerText(2) + QStringLiteral(" 管理员"));
    QObject::connect(&report, &rk::Report::fetchRecord, [&] {
        // The columns are renamed f1 to f10 because copyRows pairs them with the report's fields
        // by name.
        db::Recordset rs = db().query(QStringLiteral(
            "SELECT fitemidNumber AS f1, fitemidName AS f2, fmodel AS f3, fUnit AS f4, sum(fQty) AS f5, "
            "avg(fPrice) AS f6, sum(fAmount) AS f7, 0 AS f8, 0 AS f9, 0 AS f10 "
            "FROM vGIn GROUP BY fitemidNumber, fitemidName, fmodel, fUnit ORDER BY fitemidNumber"));
        copyRows(report, rs);
        // The total is one more record after the items. Only f1 and f7 are filled; its other
        // fields stay unset.
        report.appendRecord();
        report.fieldByName(QStringLiteral("f1")).setText(QStringLiteral("合计"));
        report.fieldByName(QStringLiteral("f7")).setValue(
            db().scalar(QStringLiteral("SELECT sum(fAmount) FROM vGIn")));
        report.postRecord();
    });
    exportPage(report, QStringLiteral("report-62"));
    // More than one record means at least one item besides the total.
    ASSERT_GT(report.recordCount(), 1);
    const QStringList page = report.pageTexts(1);
    EXPECT_EQ(page.value(1), QStringLiteral("起始日期： 2024-05-01"));
    EXPECT_EQ(page.count(QStringLiteral("入库")), 1);
    // The total is the last record, so it is looked for on the last page, however many pages the
    // items fill.
    EXPECT_TRUE(report.pageTexts(report.pageCount()).contains(QStringLiteral("合计")));
    EXPECT_TRUE(report.pageTexts(report.pageCount()).contains(QStringLiteral("制表人： 管理员")));
}
