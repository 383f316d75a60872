// The demonstration company of the template: bills, numbering, counters and current stock
// must agree with each other as the program's own writers would leave them.
#include "tests/support/AccountSetFixture.h"

#include <QDate>
#include <QMap>

namespace {

using testing_support::AccountSetFixture;

// One bill line together with its header's date, kind and cancelled flag. Quantity and amount are
// as stored; signOf gives the direction.
struct Movement {
    QString date;
    qint64 billId = 0;
    int kind = 0;
    bool cancelled = false;
    qint64 item = 0;
    double qty = 0;
    double amount = 0;
};

// The zero defaults matter: a QMap creates a missing item's entry on first use, and the rebuild
// adds straight onto it.
struct Stock {
    double qty = 0;
    double amount = 0;
};

class DemoData : public AccountSetFixture {
protected:
    // Lines come in date order, then by bill id, then by line order, which the running balance in
    // NoBillDrivesStockBelowZero depends on. Cancelled bills are included, so a caller that sums
    // must skip them itself.
    QList<Movement> movements()
    {
        QList<Movement> list;
        db::Recordset rs = db().query(QStringLiteral(
            "SELECT a.fdate, a.finterid, a.ftrantype, a.fcancellation, b.fitemid, b.fqty, b.famount"
            " FROM icstockbill AS a JOIN icstockbillentry AS b ON b.finterid = a.finterid"
            " ORDER BY a.fdate, a.finterid, b.forderid"));
        for (; !rs.eof(); rs.moveNext()) {
            list << Movement{rs.text(QStringLiteral("fdate")), rs.integer(QStringLiteral("finterid")),
                             int(rs.integer(QStringLiteral("ftrantype"))), rs.integer(QStringLiteral("fcancellation")) != 0,
                             rs.integer(QStringLiteral("fitemid")), rs.number(QStringLiteral("fqty")),
                             rs.number(QStringLiteral("famount"))};
        }
        return list;
    }

    // A NULL result, such as max() over an empty table, reads as 0.
    qint64 integer(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    QString parameter(int id)
    {
        return db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {id}).toString();
    }
};

// Inbound and stock-count lines add, outbound lines subtract; cancelled bills never count.
double signOf(const Movement& m)
{
    // Only the kind decides. The cancelled flag is not looked at here; both callers skip such
    // lines first. A returned inbound line is stored negative, so adding it lowers the stock: -2
    // times 1.0 takes 2 away.
    return m.kind == 3 ? -1.0 : 1.0;
}

TEST_F(DemoData, UsesOnlyTheIssuedKindsAndHasSomethingOfEach)
{
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype NOT IN (1, 3, 5)")), 0);
    for (int kind : {1, 3, 5})
        EXPECT_GT(integer(QStringLiteral("SELECT count(*) FROM icstockbill WHERE ftrantype = ?"), {kind}), 1) << kind;
    EXPECT_GE(integer(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fstatus = 1 AND fchecker = 1")), 2);
    // Each bracket is a truth value, so this counts bills where just one of the two is zero:
    // checked without a checker, or a checker on an unchecked bill.
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM icstockbill WHERE (fstatus = 0) <> (fchecker = 0)")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid NOT IN (SELECT fitemid FROM icitem)")), 0);
}

TEST_F(DemoData, CurrentStockEqualsARebuildFromTheBills)
{
    ASSERT_EQ(integer(QStringLiteral("SELECT count(*) FROM tblStockBal")), 0) << "the rebuild below ignores balances";
    ASSERT_GE(integer(QStringLiteral("SELECT count(*) FROM icstockbill WHERE fcancellation = 1")), 1)
        << "a cancelled bill shows that cancelled bills are left out";
    QMap<qint64, Stock> rebuilt;
    for (const Movement& m : movements()) {
        if (m.cancelled)
            continue;
        rebuilt[m.item].qty += signOf(m) * m.qty;
        rebuilt[m.item].amount += signOf(m) * m.amount;
    }
    // Goods received and issued in full, say 10 in and 10 out, end at zero and are expected to
    // have no stored row, so they must go before the key lists are compared. Both figures have to
    // vanish: an amount left on a zero quantity stays and shows up as a difference.
    for (auto it = rebuilt.begin(); it != rebuilt.end();)
        it = qAbs(it->qty) < 1e-9 && qAbs(it->amount) < 1e-9 ? rebuilt.erase(it) : std::next(it);

    QMap<qint64, Stock> stored;
    db::Recordset rs = db().query(QStringLiteral("SELECT fitemid, fqty, famount FROM tblTimeStock"));
    for (; !rs.eof(); rs.moveNext())
        stored[rs.integer(QStringLiteral("fitemid"))] = {rs.number(QStringLiteral("fqty")), rs.number(QStringLiteral("famount"))};

    // QMap keys come sorted, so the lists compare as sets of items. It has to be an ASSERT: below,
    // stored[] would quietly create a zero entry for a missing item.
    ASSERT_EQ(stored.keys(), rebuilt.keys());
    for (auto it = rebuilt.cbegin(); it != rebuilt.cend(); ++it) {
        EXPECT_NEAR(stored[it.key()].qty, it->qty, 0.005) << "item " << it.key();
        EXPECT_NEAR(stored[it.key()].amount, it->amount, 0.005) << "item " << it.key();
    }
}

TEST_F(DemoData, NoBillDrivesStockBelowZero)
{
    QMap<qint64, double> onHand;
    for (const Movement& m : movements()) {
        if (m.cancelled)
            continue;
        onHand[m.item] += signOf(m) * m.qty;
        // Tested after each line, not only at the end of a bill or a day, so a receipt must sort
        // before the issue that uses it. The small allowance is for binary fractions: 0.3 - 0.1 -
        // 0.2 gives about -2.8e-17, not 0.
        EXPECT_GE(onHand[m.item], -1e-9) << "item " << m.item << " after bill " << m.billId;
    }
}

// The bill number is the kind's pattern with 年, 月, 日 from the bill date and 序号 the
// zero-padded running number.
QString expectedBillNo(const QString& pattern, int yearDigits, int width, const QDate& date, qint64 serial)
{
    // For example, the pattern A年月日序号 with 2026-12-01, two year digits, width 4 and serial 7
    // becomes A2612010007. The inserted text is digits only, so no replacement can disturb a later
    // one.
    QString number = pattern;
    number.replace(QStringLiteral("月"), date.toString(QStringLiteral("MM")));
    number.replace(QStringLiteral("日"), date.toString(QStringLiteral("dd")));
    // The last digits of the year are kept: 2026 gives 26 for two digits and 2026 for four.
    number.replace(QStringLiteral("年"), QString::number(date.year()).right(yearDigits));
    // The width is a minimum; a serial with more digits is written out whole.
    number.replace(QStringLiteral("序号"), QStringLiteral("%1").arg(serial, width, 10, QLatin1Char('0')));
    return number;
}

TEST_F(DemoData, BillNumbersFollowTheirKindsPatternAndCounters)
{
    db::Recordset rs = db().query(QStringLiteral(
        "SELECT a.fbillno, a.fBillNumber, a.fdate, m.fPreLetter, ifnull(m.fYLength, 2) AS fYLength, m.flength"
        " FROM icstockbill AS a JOIN tblMaxBillNo AS m ON m.fTypeId = a.ftrantype"));
    // The inner join drops a bill whose kind has no counter row. Comparing the counts catches
    // that, as the loop would never see such a bill.
    ASSERT_EQ(rs.recordCount(), integer(QStringLiteral("SELECT count(*) FROM icstockbill")));
    for (; !rs.eof(); rs.moveNext()) {
        const QString serial = rs.text(QStringLiteral("fBillNumber"));
        const int width = int(rs.integer(QStringLiteral("flength")));
        // The stored serial is padded text. Its width is checked here because toLongLong below
        // loses the leading zeros and expectedBillNo puts them back.
        EXPECT_EQ(serial.size(), width) << serial.toStdString();
        const QDate date = QDate::fromString(rs.text(QStringLiteral("fdate")), Qt::ISODate);
        EXPECT_EQ(rs.text(QStringLiteral("fbillno")),
                  expectedBillNo(rs.text(QStringLiteral("fPreLetter")), int(rs.integer(QStringLiteral("fYLength"))),
                                 width, date, serial.toLongLong()));
    }
    // The difference is the number of repeats; a NULL bill number would raise it too, since
    // DISTINCT does not count NULLs.
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) - count(DISTINCT fbillno) FROM icstockbill")), 0);

    // Each kind's counter is its last running number, and the numbers 1..counter are all used.
    // The payments' kinds (10 and 11) have no demonstration bills.
    db::Recordset kinds = db().query(QStringLiteral(
        "SELECT m.fTypeId, m.fbillno, count(a.finterid) AS bills,"
        " ifnull(max(CAST(a.fBillNumber AS INTEGER)), 0) AS highest"
        " FROM tblMaxBillNo AS m LEFT JOIN icstockbill AS a ON a.ftrantype = m.fTypeId GROUP BY m.fTypeId"));
    // The left join keeps kinds without bills. Their highest number reads as 0, so their counter
    // must be 0 as well.
    ASSERT_EQ(kinds.recordCount(), 12);
    for (; !kinds.eof(); kinds.moveNext()) {
        SCOPED_TRACE(kinds.integer(QStringLiteral("fTypeId")));
        EXPECT_EQ(kinds.integer(QStringLiteral("fbillno")), kinds.integer(QStringLiteral("highest")));
        // A count equal to the highest number leaves no gap as long as no number repeats: 1, 2 and
        // 4 would give 3 bills but a highest of 4.
        EXPECT_EQ(kinds.integer(QStringLiteral("bills")), kinds.integer(QStringLiteral("highest")));
    }
}

TEST_F(DemoData, IdCountersCoverEveryIdGivenOut)
{
    struct Counter { const char* name; const char* highest; };
    const Counter counters[] = {
        {"ICStockBill", "SELECT max(finterid) FROM icstockbill"},
        {"tblItem", "SELECT max(fitemid) FROM tblItem"},
        {"tblUser", "SELECT max(fuserid) FROM tblUser"},
    };
    for (const Counter& c : counters) {
        // Equality is asked for, not just a counter high enough: removing the row with the highest
        // id from the data means lowering its counter too.
        EXPECT_EQ(integer(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = ?"), {QString::fromLatin1(c.name)}),
                  integer(QString::fromLatin1(c.highest)))
            << c.name;
    }
}

// Every class-table row is an item of its class in tblItem, whose path extends its parent's.
TEST_F(DemoData, BasicDataFormsOneTreePerClass)
{
    db::Recordset classes = db().query(QStringLiteral("SELECT fitemclassid, fitemtable FROM tblItemClass WHERE fitemtype = '0'"));
    for (; !classes.eof(); classes.moveNext()) {
        const QString table = classes.text(QStringLiteral("fitemtable"));
        // Counts class rows without a full match in tblItem. The conditions on t must stay in the
        // ON clause, so that an unmatched row survives with NULLs for the WHERE to find. The table
        // name is put in as text because SQL cannot bind a name as a parameter; the class id is
        // bound.
        EXPECT_EQ(integer(QStringLiteral(
                      "SELECT count(*) FROM %1 AS x LEFT JOIN tblItem AS t ON t.fitemid = x.fitemid"
                      " AND t.fitemclassid = ? AND t.fisdetail = 1 AND t.fnumber = x.fnumber AND t.fname = x.fname"
                      " WHERE t.fitemid IS NULL").arg(table),
                      {classes.integer(QStringLiteral("fitemclassid"))}),
                  0)
            << table.toStdString();
    }
    // An item without a parent row starts from '.' and depth 0. So item 5 at the top has path .5.
    // and depth 1, and item 12 below it has .5.12. and depth 2. A child must also be of its
    // parent's class.
    EXPECT_EQ(integer(QStringLiteral(
                  "SELECT count(*) FROM tblItem AS t LEFT JOIN tblItem AS p ON p.fitemid = t.fparentid"
                  " WHERE t.fNBNumber <> ifnull(p.fNBNumber, '.') || t.fitemid || '.'"
                  " OR t.fdepth <> ifnull(p.fdepth, 0) + 1 OR (p.fitemid IS NOT NULL AND p.fitemclassid <> t.fitemclassid)")),
              0);
    EXPECT_GE(integer(QStringLiteral("SELECT count(*) FROM icitem")), 25);
}

TEST_F(DemoData, BillsLieInTheStartPeriod)
{
    const int year = parameter(1).toInt();
    const int month = parameter(2).toInt();
    db::Recordset rs = db().query(QStringLiteral("SELECT fdate, fyear, fperiod FROM icstockbill"));
    // Without a bill the loop would check nothing and the test would still pass.
    ASSERT_FALSE(rs.eof());
    for (; !rs.eof(); rs.moveNext()) {
        const QDate date = QDate::fromString(rs.text(QStringLiteral("fdate")), Qt::ISODate);
        ASSERT_TRUE(date.isValid()) << rs.text(QStringLiteral("fdate")).toStdString();
        EXPECT_EQ(date.year(), year);
        EXPECT_EQ(date.month(), month);
        EXPECT_LE(date.day(), 28) << "the log-in's move into a shorter month would lose it";
        EXPECT_EQ(rs.integer(QStringLiteral("fyear")), year);
        EXPECT_EQ(rs.integer(QStringLiteral("fperiod")), month);
    }
    EXPECT_EQ(parameter(100), QStringLiteral("1"));
}

TEST_F(DemoData, RedInboundBillIsStoredNegatedAndNamedAReturn)
{
    db::Recordset rs = db().query(QStringLiteral("SELECT frob, frobname, fQty, fAmount FROM vGIn"));
    int redLines = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const bool red = rs.integer(QStringLiteral("frob")) == 1;
        redLines += red;
        EXPECT_EQ(rs.text(QStringLiteral("frobname")), red ? QStringLiteral("退货") : QStringLiteral("采购"));
        // The comparison works both ways: a red line must be below zero and an ordinary one must
        // not be. A red line of exactly 0 fails.
        EXPECT_EQ(rs.number(QStringLiteral("fQty")) < 0, red);
        EXPECT_EQ(rs.number(QStringLiteral("fAmount")) < 0, red);
    }
    // Makes sure that the red case was really met.
    EXPECT_GT(redLines, 0);
}

TEST_F(DemoData, StockAlertHasItemsBelowAndAboveTheirLimits)
{
    EXPECT_GT(integer(QStringLiteral("SELECT count(*) FROM vGNotice WHERE fQty < fMinQty")), 0);
    EXPECT_GT(integer(QStringLiteral("SELECT count(*) FROM vGNotice WHERE fQty > fMaxQty")), 0);
    // BETWEEN includes both limits, so goods exactly at a limit belong here and in neither count
    // above.
    EXPECT_GT(integer(QStringLiteral("SELECT count(*) FROM vGNotice WHERE fQty BETWEEN fMinQty AND fMaxQty")), 0);
    // One row for each of the goods: the view may neither drop an item nor list it twice.
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM vGNotice")), integer(QStringLiteral("SELECT count(*) FROM icitem")));
}

// A summary row of the in/out views equals the total of its detail lines.
TEST_F(DemoData, MovementViewsAgreeWithEachOther)
{
    const double summaryIn = db().scalar(QStringLiteral("SELECT sum(fInAmount) FROM vGBillSum1")).toDouble();
    const double detailIn = db().scalar(QStringLiteral("SELECT sum(famount) FROM vGoodsInOutDetail WHERE ftrantype IN (1, 5)")).toDouble();
    const double summaryOut = db().scalar(QStringLiteral("SELECT sum(fOutQty) FROM vGBillSum1")).toDouble();
    const double detailOut = db().scalar(QStringLiteral("SELECT sum(fqty) FROM vGoodsInOutDetail WHERE ftrantype = 3")).toDouble();
    EXPECT_NEAR(summaryIn, detailIn, 0.005);
    EXPECT_NEAR(summaryOut, detailOut, 0.005);
    // The sum over an empty view is NULL and reads as 0, so two empty views would agree; this
    // rules that out for the outbound side.
    EXPECT_GT(detailOut, 0);
    // The detail view must hold every line of the bills that are not cancelled, and no line twice.
    EXPECT_EQ(integer(QStringLiteral("SELECT count(*) FROM vGoodsInOutDetail")),
              integer(QStringLiteral("SELECT count(*) FROM icstockbillentry AS b JOIN icstockbill AS a"
                                     " ON a.finterid = b.finterid WHERE a.fcancellation = 0")));
}

} // namespace
