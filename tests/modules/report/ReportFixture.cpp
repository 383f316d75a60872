/*
 * Puts known goods, bills and stock into the test's account set and checks the first printed page
 * of a report window. SetUp empties the tables, after which a test adds items, then bills or stock
 * that name those items by id. The helpers write plain SQL rows, so a report reads them as it
 * would any stored data.
 */
#include "tests/modules/report/ReportFixture.h"

#include "common/Session.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportResultWindow.h"
#include "platform/report/Report.h"
#include "tests/support/PdfPages.h"

#include <QDir>

namespace reporttest {

void ReportFixture::adjustSession(Session& s)
{
    s.intZeroNumber = 2;
    s.intPriceNumber = 2;
}

// The base fixture comes first because the deletes need its database, and the refresh last so that
// it reads the emptied set.
void ReportFixture::SetUp()
{
    LoggedInFixture::SetUp();
    db().executeScript(QStringLiteral("DELETE FROM icstockbillentry; DELETE FROM icstockbill; DELETE FROM icitem; "
                                      "DELETE FROM tblTimeStock; DELETE FROM tblReportPrint; DELETE FROM tblPrintInfo;"));
    reportModule().refresh();
}

void ReportFixture::TearDown()
{
    LoggedInFixture::TearDown();
    reportModule().refresh();
}

void ReportFixture::addItem(int id, const QString& code, const QVariant& minQty, const QVariant& maxQty)
{
    db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fmodel, funit, fMinQty, fMaxQty) "
                                "VALUES (?, ?, ?, ?, '个', ?, ?)"),
                 {id, code, QString(QStringLiteral("物料") + code), QString(QStringLiteral("M-") + code), minQty, maxQty});
}

// The bill number is made from the id, padded to four digits: id 12 gives B0012, which tests look
// for. Lines are numbered from 1 in the order given.
void ReportFixture::addBill(int id, int kind, const QString& date, const QList<Line>& lines, int cancelled)
{
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fcancellation) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, QStringLiteral("B%1").arg(id, 4, 10, QLatin1Char('0')), date, kind, cancelled});
    int entry = 0;
    for (const Line& line : lines) {
        ++entry;
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, entry, entry, line.itemId, line.qty, line.price, line.amount});
    }
}

// Adds a row and replaces none, so a second call for the same item leaves two rows.
void ReportFixture::setStock(int itemId, double qty, const QString& batch)
{
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, fbatchno) VALUES (?, ?, ?)"), {itemId, qty, batch});
}

void ReportFixture::expectFirstPage(ReportResultWindow& window, const QString& name, const QStringList& texts)
{
    std::unique_ptr<rk::Report> report = window.createReport();
    const QString pdf = QDir(folder()).filePath(name + QStringLiteral(".pdf"));
    ASSERT_TRUE(report->exportPdf(pdf));
    // The bar between pieces means an expected text must lie within one piece of the page to be
    // found.
    const QString page = report->pageTexts(1).join(QLatin1Char('|'));
    for (const QString& text : texts)
        EXPECT_TRUE(page.contains(text)) << name.toStdString() << ": " << text.toStdString() << " in " << page.toStdString();
    testing_support::pdfPageToPng(pdf, name);
}

} // namespace reporttest
