/*
 * Puts a small trading set into the test database and gives the tests helpers that add one-line
 * bills to it. SetUp runs the base fixture first, then clears the bill, partner and stock tables,
 * inserts the warehouse and partners under fixed ids and writes the matching system rows. addSale
 * and addPurchase both go through addBill, which writes a head row and one entry row directly by
 * SQL.
 */
#include "tests/modules/owed/OwedFixture.h"

#include "modules/report/ReportModule.h"

void OwedFixture::adjustSession(Session& s)
{
    s.gDefaultStockId = Warehouse;
    s.gStartYear = s.gCurrentYear = 2024;
    s.gStartPeriod = s.gCurrentPeriod = 5;
    s.intZeroNumber = 2;
    s.intPriceNumber = 2;
}

void OwedFixture::SetUp()
{
    LoggedInFixture::SetUp();
    db().executeScript(QStringLiteral("DELETE FROM icstockbillentry; DELETE FROM icstockbill; DELETE FROM tblOrganization; "
                                      "DELETE FROM tblSupply; DELETE FROM tblStock;"));
    db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (?, 'A', '甲仓')"), {Warehouse});
    db().execute(QStringLiteral("INSERT INTO tblOrganization (fitemid, fnumber, fname, fAddress, fPhone) VALUES "
                                "(?, '01', '甲商店', '中山路1号', '0571-1111'), (?, '02', '乙商店', '', '')"),
                 {Shop1, Shop2});
    db().execute(QStringLiteral("INSERT INTO tblSupply (fitemid, fnumber, fname) VALUES (?, '01', '丙工厂')"), {Factory});
    // Repeats in the table the year, period and warehouse that adjustSession puts in the session,
    // so change both together.
    for (const auto& [row, value] : {std::pair{1, 2024}, {2, 5}, {4, 2024}, {5, 5}, {47, int(Warehouse)}})
        setSystemRow(row, QString::number(value));
    db().execute(QStringLiteral("DELETE FROM tblStockInfo"));
    db().execute(QStringLiteral("INSERT INTO tblStockInfo (fOrgName, fAddress, fPhone) VALUES ('好运五金店', '解放路8号', '0571-8888')"));
    reportModule().refresh();
}

void OwedFixture::TearDown()
{
    LoggedInFixture::TearDown();
    reportModule().refresh();
}

void OwedFixture::setSystemRow(int row, const QString& value)
{
    // Deleting first lets a test set the same row again without leaving two rows for one ftypeid.
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (?, '', ?)"), {row, value});
}

namespace {

void addBill(db::Connection& c, qint64 id, const QString& number, int kind, const QString& date, const char* partnerColumn,
             qint64 partner, const char* amountColumn, double amount, bool checked)
{
    // A column name cannot be a bound parameter, so it is spliced in. Year and period stay 2024
    // and 5 whatever the date says.
    c.execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstatus, fcancellation, %1, fstockid1, "
                             "fyear, fperiod) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 2024, 5)")
                  .arg(QLatin1String(partnerColumn)),
              {id, number, date, kind, checked ? 1 : 0, partner, OwedFixture::Warehouse});
    // Quantity carries only the sign: -30 in famountTax gives fqty -1, famount 0 and famountTax
    // -30.
    c.execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, famountTax) "
                             "VALUES (?, 1, 1, 1, ?, 1, ?, ?)"),
              {id, amount < 0 ? -1 : 1, QString::fromLatin1(amountColumn) == QLatin1String("famount") ? amount : 0.0,
               QString::fromLatin1(amountColumn) == QLatin1String("famountTax") ? amount : 0.0});
}

} // namespace

void OwedFixture::addSale(qint64 id, const QString& date, qint64 customer, double amount, bool checked)
{
    addBill(db(), id, billNo(id), 4, date, "fcustomerid", customer, "famountTax", amount, checked);
}

void OwedFixture::addPurchase(qint64 id, const QString& date, qint64 supplier, double amount, bool checked)
{
    // billNo would give the XS prefix of sales; here id 11 becomes CG11.
    addBill(db(), id, QStringLiteral("CG%1").arg(id), 1, date, "fsupplyid", supplier, "famount", amount, checked);
}
