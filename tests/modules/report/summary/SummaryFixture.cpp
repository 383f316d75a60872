/*
 * Fills the report test database with a small set of partners, items and stock bills whose sums
 * can be checked by hand. SetUp() adds the partners that the bills refer to by id, bill() writes
 * one bill with its lines, and january() calls it for the whole set. A test calls january() itself
 * and may add more bills afterwards, with ids not yet used. Changing a figure here changes the
 * expected rows of the tests built on it.
 */
#include "tests/modules/report/summary/SummaryFixture.h"

namespace summarytest {

// The partner ids of the three tables do not overlap, so an id looked up in the wrong table finds
// none of these names.
void SummaryFixture::SetUp()
{
    ReportFixture::SetUp();
    db().executeScript(QStringLiteral(
        "INSERT INTO tblSupply (fitemid, fnumber, fname) VALUES (9001, 'S1', '供应商甲'), (9002, 'S2', '供应商乙');"
        "INSERT INTO tblDepartment (fitemid, fnumber, fname) VALUES (9201, 'D1', '生产部');"
        "INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (9101, 'C1', '客户甲'), (9102, 'C2', '客户乙');"));
}

void SummaryFixture::bill(int id, int kind, const QString& date, int partnerId, const QList<Sale>& lines, int status,
                          int cancelled)
{
    const QString partner = kind == 1                ? QStringLiteral("fsupplyid")
                            : kind == 2 || kind == 3 ? QStringLiteral("fdeptid")
                                                     : QStringLiteral("fcustomerid");
    // A column name cannot be a bound parameter, so it is put into the text, and only from the
    // three literals above. The bill number is the id padded to four digits: 20 gives B0020.
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstatus, fcancellation, %1) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)")
                     .arg(partner),
                 {id, QStringLiteral("B%1").arg(id, 4, 10, QLatin1Char('0')), date, kind, status, cancelled, partnerId});
    int entry = 0;
    for (const Sale& line : lines) {
        ++entry;
        // The running number serves as both entry and order id, starting at 1. An amount left out
        // of a Sale is an empty QVariant and is stored as null.
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount, famountTax) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, entry, entry, line.itemId, line.qty, line.amount, line.salesAmount});
    }
}

void SummaryFixture::january()
{
    addItem(1, QStringLiteral("A1"));
    addItem(2, QStringLiteral("A2"));
    addItem(3, QStringLiteral("B1"));
    // Added after B1 although its code sorts before it, so rows in id order would not pass for
    // rows in code order. It also shows whether a range ending at A1 lets A10 in.
    addItem(4, QStringLiteral("A10"));
    // Purchases.
    bill(1, 1, QStringLiteral("2026-01-05"), 9001, {{1, 4, 10}, {2, 3, 9}});
    // Unchecked and without an amount: it adds 2 to the quantity of A1 from 供应商甲 but nothing to
    // its cost.
    bill(2, 1, QStringLiteral("2026-01-06"), 9001, {{1, 2, QVariant()}}, 0);
    bill(3, 1, QStringLiteral("2026-01-07"), 0, {{3, 5, 20}});
    bill(4, 1, QStringLiteral("2026-01-31"), 9002, {{1, 1, 3}, {4, 2, 2}});
    // Cancelled, with figures large enough to stand out if a summary counted it.
    bill(5, 1, QStringLiteral("2026-01-08"), 9002, {{1, 100, 100}}, 1, 1);
    bill(6, 1, QStringLiteral("2026-02-01"), 9001, {{1, 50, 50}});
    // Requisitions.
    bill(10, 3, QStringLiteral("2026-01-15"), 9201, {{1, 1, 2.5}});
    bill(11, 3, QStringLiteral("2026-01-16"), 0, {{2, 8, 1}});
    // Sales.
    bill(20, 4, QStringLiteral("2026-01-10"), 9101, {{1, 3, 10, 20}, {2, 2, 8, 6}});
    bill(21, 4, QStringLiteral("2026-01-11"), 9102, {{1, 5, 10, 15}});
    // Takes back the 5 sold in the bill before. Quantity and cost come to 0 while 15 - 12 = 3 of
    // sales remain, so there is no quantity to divide by for a price.
    bill(22, 4, QStringLiteral("2026-01-12"), 9102, {{1, -5, -10, -12}}, 0);
    bill(23, 4, QStringLiteral("2026-01-13"), 0, {{2, 1, QVariant(), 4}});
    bill(24, 4, QStringLiteral("2026-01-14"), 9101, {{1, 9, 9, 9}}, 1, 1);
}

} // namespace summarytest
