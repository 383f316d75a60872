// What goods cost on a server set that keeps all its bill kinds, read by a clerk with the
// clerks' role at psql (through libpq, as any client): through the masked views, and there only
// by an operator who may see it; never from the set's own tables and views.
#include "platform/db/DbError.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

#include <cmath>

namespace {

constexpr int kSeesCost = 185;   // E04 销售出库单查看成本
constexpr int kIssues = 21;      // B01 出库单新增、修改、删除、作废
constexpr int kClosing = 54;     // W04 期末结账

// A receipt of 10 of goods 13 at 2.5 (bill 9001) and an unchecked 生产领料单 of 4 at that cost
// (9002, sold on for 14), the 6 left worth 15, the balances of the period and of the start
// (at 3), a first-in-first-out layer, and the in/out lists of the clerk's last look; stock may
// go below zero.
const QString kBooks = QStringLiteral(
    "DELETE FROM tblSystemInfo WHERE ftypeid IN (42, 47); "
    "INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (42, '', '0'), (47, '', '52'); "
    "INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (9001, 'T9001', '2026-12-01', 1), "
    "(9002, 'T9002', '2026-12-02', 3); "
    "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fprice, famount, famounttax) "
    "VALUES (9001, 1, 1, 13, 10, 2.5, 25, 0), (9002, 1, 1, 13, 4, 2.5, 10, 14); "
    "DELETE FROM tblTimeStock WHERE fitemid = 13; INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (13, 6, 15); "
    "DELETE FROM tblStockBal WHERE fitemid = 13; INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, famounttax, fyear, fperiod) "
    "VALUES (13, 1, 3, 3, 3, NULL, NULL), (13, 6, 2.5, 15, 16, 2026, 12); "
    "INSERT INTO tblFifoLayer (fyear, fperiod, fitemid, flayer, fqty, famount) VALUES (2026, 12, 13, 1, 6, 15); "
    "INSERT INTO tblInInfo (fqty, famount, fPrice, fuserid) VALUES (10, 25, 2.5, 70); "
    "INSERT INTO tblOutInfo (fqty, famount, fuserid) VALUES (4, 10, 70)");

class CostAtPsqlTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's clerks at psql";
        db().executeScript(kBooks);
        clerk = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
    }

    std::unique_ptr<testing_support::ClerkOperator> clerk;
};

// What the cost reads, unqualified as psql and the program's sessions read it (the clerks' own
// schema first, "$user" in the search path), for an operator who may not see it, and for one
// who may.
struct CostRead {
    const char* sql;
    QVariantList hidden;
    QVariantList seen;
};

const QList<CostRead>& costReads()
{
    static const QList<CostRead> reads{
        {"SELECT fprice, famount FROM icstockbillentry WHERE finterid = 9002", {0.0, 0.0}, {2.5, 10.0}},
        {"SELECT fprice, famount FROM icstockbillentry WHERE finterid = 9001", {2.5, 25.0}, {2.5, 25.0}},
        {"SELECT famounttax, fqty FROM icstockbillentry WHERE finterid = 9002", {14.0, 4.0}, {14.0, 4.0}},
        {"SELECT famount, fqty FROM tblTimeStock WHERE fitemid = 13", {0.0, 6.0}, {15.0, 6.0}},
        {"SELECT fprice, famount, famounttax FROM tblStockBal WHERE fitemid = 13 AND fyear = 2026", {0.0, 0.0, 0.0}, {2.5, 15.0, 16.0}},
        {"SELECT fprice, famount FROM tblStockBal WHERE fitemid = 13 AND fyear IS NULL", {3.0, 3.0}, {3.0, 3.0}},
        {"SELECT famount FROM tblFifoLayer WHERE fitemid = 13 AND fyear = 2026", {0.0}, {15.0}},
        {"SELECT famount, fprice FROM tblInInfo WHERE fuserid = 70", {0.0, 0.0}, {25.0, 2.5}},
        {"SELECT famount FROM tblOutInfo WHERE fuserid = 70", {0.0}, {10.0}},
        {"SELECT fprice, famount FROM vGoodsInOutDetail WHERE finterid = 9002", {0.0, 0.0}, {2.5, 10.0}},
        {"SELECT total(fOutAmount), total(fInAmount) FROM vGBillSum1 WHERE fdate >= '2026-12-01'", {0.0, 25.0}, {10.0, 25.0}},
    };
    return reads;
}

// The rows `sql` reads on `c`, as numbers.
QList<QVariantList> figuresOf(db::Connection& c, const QString& sql)
{
    QList<QVariantList> rows;
    for (const QVariantList& row : c.query(sql).rows()) {
        QVariantList figures;
        for (const QVariant& v : row)
            figures << v.toDouble();
        rows << figures;
    }
    return rows;
}

void expectReads(db::Connection& c, bool seen)
{
    for (const CostRead& read : costReads())
        EXPECT_EQ(figuresOf(c, QString::fromLatin1(read.sql)).value(0), seen ? read.seen : read.hidden) << read.sql;
}

TEST_F(CostAtPsqlTest, AClerkWithoutTheRightReadsNoCostAndOneWithItReadsIt)
{
    clerk->logInWith({});
    expectReads(*clerk->connection(), false);
    // The set's own tables and views refuse the cost columns; their other columns stay readable.
    for (const char* refused : {"SELECT fprice FROM public.icstockbillentry", "SELECT famount FROM public.icstockbillentry",
                                "SELECT famount FROM public.tblTimeStock", "SELECT fprice FROM public.tblStockBal",
                                "SELECT famounttax FROM public.tblStockBal", "SELECT famount FROM public.tblFifoLayer",
                                "SELECT fPrice FROM public.tblInInfo", "SELECT famount FROM public.tblOutInfo",
                                "SELECT * FROM public.vGoodsInOutDetail", "SELECT * FROM public.vGBillSum1",
                                "SELECT * FROM public.vGSCOut"})
        EXPECT_THROW(clerk->connection()->query(QString::fromLatin1(refused)), db::DbError) << refused;
    EXPECT_EQ(figuresOf(*clerk->connection(), QStringLiteral("SELECT fqty, famounttax FROM public.icstockbillentry WHERE finterid = 9002")),
              (QList<QVariantList>{{4.0, 14.0}}));

    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, ?)"),
                 {testing_support::ClerkOperator::kId, kSeesCost});
    expectReads(*clerk->connection(), true);
    // A session that has not logged in as the operator reads none, whoever may see it.
    QString error;
    const db::ConnectionPtr unproved = db::Connection::open(clerk->set(), &error);
    ASSERT_TRUE(unproved) << error.toStdString();
    expectReads(*unproved, false);
}

// The views follow the set: where they fell behind it (a dump restored without them, a column or
// a table an upgrade added, a view made anew), the owner's log-in finds so in its read of the
// clerks' rights and makes them again, so the clerk reads no cost and every column.
TEST_F(CostAtPsqlTest, TheOwnersLogInMakesTheViewsAgainWhereTheSetOutgrewThem)
{
    const QString mask = db::Connection::quoteName(clerk->role());
    const struct {
        const char* what;
        QString script;
    } cases[] = {
        {"none at all", QStringLiteral("DROP SCHEMA %1 CASCADE").arg(mask)},
        {"a column added", QStringLiteral("ALTER TABLE icstockbillentry ADD COLUMN fnote2 TEXT DEFAULT 'x'")},
        {"a table added, the clerks reading it whole",
         QStringLiteral("DROP VIEW %1.tblfifolayer; GRANT SELECT ON tblfifolayer TO %1").arg(mask)},
        {"a view made anew", QStringLiteral("DROP VIEW %1.vgoodsinoutdetail CASCADE").arg(mask)},
    };
    clerk->logInWith({});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        db().executeScript(k.script);
        EXPECT_EQ(db().query(db::ServerRoles::clerksRightsRead().sql).recordCount(), 1);
        db::ServerRoles::letClerksIn(db());
        EXPECT_EQ(db().query(db::ServerRoles::clerksRightsRead().sql).recordCount(), 0);
        expectReads(*clerk->connection(), false);
        EXPECT_EQ(clerk->connection()->columnsOf(QStringLiteral("icstockbillentry")),
                  db().columnsOf(QStringLiteral("icstockbillentry")));
    }
}

// A clerk's read through the views shares its work out among the server's parallel workers as
// the owner's of the tables does: its sums are worked in the workers, as nothing in the views is
// evaluated line by line in the leader alone.
TEST_F(CostAtPsqlTest, AClerksReadThroughTheViewsMayRunInParallel)
{
    clerk->logInWith({kSeesCost});
    db::Connection& c = *clerk->connection();
    c.executeScript(QStringLiteral("SET max_parallel_workers_per_gather = 2; SET parallel_setup_cost = 0; "
                                   "SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0"));
    QStringList plan;
    for (const QVariantList& row : c.query(QStringLiteral("EXPLAIN SELECT total(famount), total(fprice * fqty) FROM icstockbillentry")).rows())
        plan << row.value(0).toString();
    EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QLatin1String("Partial Aggregate"))) << plan.join(QLatin1Char('\n')).toStdString();
    expectReads(c, true);
}

// Where the set does not keep all its kinds, nobody's cost was ever hidden.
TEST_F(CostAtPsqlTest, EveryClerkReadsCostWhereTheSetKeepsNotAllItsKinds)
{
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '' WHERE ftypeid = 47"));
    clerk->logInWith({});
    expectReads(*clerk->connection(), true);
}

// A clerk who cannot see the cost sends 0 for it: a line the bill kept keeps its stored cost, a
// new line takes the goods' unit cost in stock (15 / 6), at its own quantity.
TEST_F(CostAtPsqlTest, AZeroPriceFromAClerkWhoCannotSeeCostKeepsTheCost)
{
    clerk->logInWith({kIssues});
    db::Connection& c = *clerk->connection();
    db::Transaction tx(c);
    const db::Recordset changed = c.query(QStringLiteral(
        "SELECT reason FROM api.change_bill(9002, '2026-12-02', '', CAST('{}' AS jsonb), "
        "CAST('[{\"fitemid\": 13, \"fqty\": 4, \"fprice\": 0, \"famount\": 0}, {\"fitemid\": 13, \"fqty\": 2, \"fprice\": \"0\"}]' AS jsonb), "
        "CAST('[1, 0]' AS jsonb), 0)"));
    tx.commit();
    ASSERT_EQ(changed.rows().value(0).value(0).toInt(), 0);
    EXPECT_EQ(figuresOf(db(), QStringLiteral("SELECT fqty, fprice, famount FROM icstockbillentry WHERE finterid = 9002 ORDER BY forderid")),
              (QList<QVariantList>{{4.0, 2.5, 10.0}, {2.0, 2.5, 5.0}}));
}

// The rights to write a bill of each kind the server makes good the cost of, by the template's
// numbers (B01 出库单, E01 销售出库单, C01 盘点单, G01, H01).
QList<int> writingRights(db::Connection& owner)
{
    QList<int> rights;
    for (const QVariantList& row : owner.query(QStringLiteral("SELECT fitemid FROM tblSystemPrivillenge "
                                                              "WHERE fnumber IN ('B01', 'E01', 'C01', 'G01', 'H01')")).rows())
        rights << row.value(0).toInt();
    return rights;
}

// What the server answers a clerk who writes one line of `qty` of goods `item` at price 0, the
// work undone whatever the answer: the reason a save or change gives, or the refusal's words.
QString answerTo(db::Connection& c, const QString& call, int item, double qty)
{
    const QString line = QStringLiteral("[{\"fitemid\": %1, \"fqty\": %2, \"fprice\": 0, \"famount\": 0}]")
                             .arg(item).arg(QString::number(qty, 'f', 0));
    try {
        db::Transaction tx(c);
        return QStringLiteral("reason ") + c.query(call, {line}).rows().value(0).value(0).toString();
    } catch (const db::DbError& e) {
        return e.engineText();
    }
}

// A clerk who may not see cost looks for it by the quantity at which a line at price 0 takes the
// bill or the stock past 10^15 (a binary search, as at psql): goods 13 and 14, 6 of each in stock,
// worth 2.5 and 66.565926 a unit, are answered alike at every quantity tried, on every kind whose
// cost the server makes good and on a change; each is saved at 1 and refused, for its quantity
// alone, only about 10^15.
TEST_F(CostAtPsqlTest, NoAnswerToAClerkWhoCannotSeeCostDependsOnTheCost)
{
    db().executeScript(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = 14; "
                                      "INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (14, 6, 399.395556)"));
    const int bills = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt();
    clerk->logInWith(writingRights(db()));
    db::Connection& c = *clerk->connection();
    const char* calls[] = {
        "SELECT reason FROM api.save_bill(3, '2026-12-05', false, '', CAST('{}' AS jsonb), CAST(? AS jsonb), '', 0)",
        "SELECT reason FROM api.save_bill(4, '2026-12-05', false, '', CAST('{}' AS jsonb), CAST(? AS jsonb), '', 0)",
        "SELECT reason FROM api.save_bill(5, '2026-12-05', false, '', CAST('{}' AS jsonb), CAST(? AS jsonb), '', 0)",
        "SELECT reason FROM api.save_bill(8, '2026-12-05', false, '', CAST('{}' AS jsonb), CAST(? AS jsonb), '', 0)",
        "SELECT reason FROM api.save_bill(9, '2026-12-05', false, '', CAST('{}' AS jsonb), CAST(? AS jsonb), '', 0)",
        "SELECT reason FROM api.change_bill(9002, '2026-12-02', '', CAST('{}' AS jsonb), CAST(? AS jsonb), CAST('[0]' AS jsonb), 0)",
    };
    for (const char* text : calls) {
        const QString call = QString::fromLatin1(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(answerTo(c, call, 13, 1), QStringLiteral("reason 0"));
        EXPECT_NE(answerTo(c, call, 13, 2e15), QStringLiteral("reason 0"));
        for (const int searched : {13, 14}) {
            double low = 1, high = 2e15;
            while (high - low > 1) {
                const double middle = std::floor((low + high) / 2);
                const QString answer = answerTo(c, call, searched, middle);
                ASSERT_EQ(answer, answerTo(c, call, searched == 13 ? 14 : 13, middle)) << "at " << QString::number(middle, 'f', 0).toStdString();
                (answer == QStringLiteral("reason 0") ? low : high) = middle;
            }
            EXPECT_GE(high, 1e15 - 6);
        }
    }
    // Nothing was written.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), bills);
    EXPECT_EQ(figuresOf(db(), QStringLiteral("SELECT fqty, famount FROM tblTimeStock WHERE fitemid IN (13, 14) ORDER BY fitemid")),
              (QList<QVariantList>{{6.0, 15.0}, {6.0, 399.395556}}));
}

// The layers a close keeps are worked out from what goods cost: an operator who may close but not
// see it is refused, in words the operator reads.
TEST_F(CostAtPsqlTest, AClerkWhoCannotSeeCostClosesNoPeriod)
{
    clerk->logInWith({kClosing});
    db::Connection& c = *clerk->connection();
    try {
        db::Transaction tx(c);
        c.query(QStringLiteral("SELECT api.close_period(2026, 12, CAST('[]' AS jsonb))"));
        tx.commit();
        ADD_FAILURE() << "closed without E04";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.engineText().contains(QStringLiteral("操作员“仓管员”没有查看成本的权限（E04），不能结账"))) << e.engineText().toStdString();
    }
}

} // namespace
