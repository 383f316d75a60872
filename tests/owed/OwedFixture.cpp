/*
 * Brings an account set to a known January 2025 before a test and writes stock bills straight into
 * its tables. SetUp empties and refills the set through prepare, publishes a session of the same
 * month and, on a server, logs in a clerk who may only read the tables of money owed. Preparation
 * and, by default, bills go through the base's own connection, not the clerk's, so they pass by
 * the checks that the tested work meets. TearDown lets go of session and clerk before the base.
 */
#include "tests/owed/OwedFixture.h"

namespace {

// The template's ids of the rights the work takes: J01, J02, K01, K02, W03, W04, W05, Y20, and
// E01, E02 and E04 (its cost, which a close keeps its layers by) of the 销售出库单.
const QList<int> kRights{261, 262, 271, 272, 53, 54, 55, 61, 181, 182, 185};

} // namespace

void OwedFixture::prepare(db::Connection& c)
{
    for (const char* table : {"icstockbillentry", "icstockbill", "tblStockBal", "tblTimeStock", "tblFifoLayer", "tblFifoRestart",
                              "tblWarehouseStock", "tblOrganization", "tblSupply", "tblPayment", "tblPaymentEntry", "tblOwedBal",
                              "tblCreditLimit"})
        c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // These rows go first so that the insert below does not double them. Type 100 is cleared too
    // and is not put back.
    c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (1, 2, 4, 5, 47, 100)"));
    c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (1, '账套启用年份', '2025'), (2, '账套启用期间', '1'), "
                             "(4, '当前年份', '2025'), (5, '当前期间', '1'), (47, '启用多仓库与全部单据', ?)"),
              {QString::number(Warehouse)});
    c.execute(QStringLiteral("INSERT INTO tblOrganization (fitemid, fnumber, fname) VALUES (901, '01', '甲商店'), (902, '02', '乙超市'), "
                             "(903, '03', '丙公司')"));
    c.execute(QStringLiteral("INSERT INTO tblSupply (fitemid, fnumber, fname) VALUES (911, '01', '东方厂'), (912, '02', '西山厂')"));
}

void OwedFixture::SetUp()
{
    AccountSetFixture::SetUp();
    db::Connection& c = db();
    prepare(c);
    Session s;
    s.gLoginUserId = QStringLiteral("1");
    s.gUserType = 1;
    s.gStartYear = 2025;
    s.gStartPeriod = 1;
    s.gCurrentYear = 2025;
    s.gCurrentPeriod = 1;
    s.gDefaultStockId = Warehouse;
    publishSession(s);
    if (onServer()) {
        clerk = std::make_unique<testing_support::ClerkOperator>(c, setPath());
        clerk->mayOnlyRead({QStringLiteral("tblpayment"), QStringLiteral("tblpaymententry"), QStringLiteral("tblowedbal"),
                            QStringLiteral("tblcreditlimit"), QStringLiteral("tblmaxbillno"), QStringLiteral("tblstockbal"),
                            QStringLiteral("tblsysteminfo")});
        clerk->logInWith(kRights);
    }
}

void OwedFixture::TearDown()
{
    publishSession(Session());
    // The clerk was built on the base's connection, so it goes before the base tears down.
    clerk.reset();
    AccountSetFixture::TearDown();
}

qint64 OwedFixture::addBill(const Bill& bill, db::Connection* to)
{
    db::Connection& c = to ? *to : db();
    // Sales and purchases share one run of ids, which starts at 1 in an emptied table: a purchase
    // added as the sixth bill is RK0006.
    const qint64 id = c.scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) + 1 FROM icstockbill")).toLongLong();
    const bool sale = bill.kind == 4;
    c.execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, fcancellation, frob, "
                             "fOperator, fchecker, fcustomerid, fsupplyid, fstockid1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
              {id, QStringLiteral("%1%2").arg(sale ? QStringLiteral("XS") : QStringLiteral("RK")).arg(id, 4, 10, QLatin1Char('0')),
               bill.date.toString(Qt::ISODate), bill.date.year(), bill.date.month(), bill.kind, bill.status, bill.cancelled,
               bill.red ? 1 : 0, bill.status != 0 ? 1 : 0, sale ? bill.partner : 0, sale ? 0 : bill.partner, Warehouse});
    // The caller gives a red bill's amounts above zero and the sign turns them here: a red sale
    // line of 20.00 is stored with quantity -1, cost -1.00 and famountTax -20.00. A purchase line
    // of 90.00 has price and famount 90.00 and a null famountTax.
    const int sign = bill.red ? -1 : 1;
    int entry = 0;
    for (double amount : bill.amounts) {
        ++entry;
        // A sale's line keeps its cost in famount and what the customer pays in famountTax.
        c.execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, famountTax, funitid) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 3)"),
                  {id, entry, entry, Goods, sign * 1.0, sale ? 1.0 : amount, sign * (sale ? 1.0 : amount),
                   sale ? QVariant(sign * amount) : QVariant()});
    }
    return id;
}
