// A shop's month with every bill kind kept, saved through the bill saver as the program saves
// (on a server by an operator logged in through the set's functions on the set's clerks' role,
// who also checks the bills and closes the month), with negative stock allowed and not: the
// sales and other issues are costed by the administrator, the month is closed, and a bill into
// the closed month is refused; the month is carried forward, and the next costed first in first
// out.
#include "app/accountset/CarryForward.h"
#include "billframe/store/BillActions.h"
#include "billframe/store/BillSaver.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "common/stockbooks/WeightedAverage.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "platform/db/server/OperatorProof.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/ClerkOperator.h"
#include "platform/db/DbError.h"

namespace {

constexpr qint64 A = 801;
constexpr qint64 B = 802;
constexpr int Sale = 4, OtherIn = 7, OtherOut = 8, Transfer = 9;
const PeriodClose::Period May{2024, 5};

QDate may(int day) { return QDate(2024, 5, day); }
QDate june(int day) { return QDate(2024, 6, day); }

class ShopMonthTest : public BillFixture, public ::testing::WithParamInterface<bool> {
protected:
    void adjustSession(Session& s) override
    {
        BillFixture::adjustSession(s);
        s.gDefaultStockId = A;
    }

    // Warehouses A (the default) and B, item X opening with 10 at 2 in no warehouse (so in A), the
    // set started in May.
    void SetUp() override
    {
        BillFixture::SetUp();
        db().execute(QStringLiteral("DELETE FROM tblStock"));
        db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (801, 'A', '甲仓'), (802, 'B', '乙仓')"));
        X = db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
        startInMay();
        if (onServer()) {
            // The storeman writes and checks sales, other receipts and issues and transfers, sees
            // what goods cost (E04), and closes and reopens the month.
            storeman = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
            storeman->logInWith({181, 182, 185, 191, 192, 201, 202, 251, 252, 54, 55});
            clerkConnection = storeman->connection();
        }
    }

    // No bill, and no balance but X's initial 10 at 2 where asked for; the set's first and
    // current period May, and its rule on negative stock the case's.
    void startInMay(bool initial = true)
    {
        for (const char* table : {"icstockbillentry", "icstockbill", "tblStockBal", "tblFifoLayer"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        if (initial)
            db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory) VALUES (?, 10, 2, 20, '')"), {X});
        for (const auto& [row, value] : {std::pair{1, 2024}, {2, 5}, {4, 2024}, {5, 5}, {47, int(A)}, {42, GetParam() ? 0 : 1}}) {
            db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
            db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (?, '', ?)"), {row, QString::number(value)});
        }
        StockRebuild::rebuild(db(), {}, A);
    }

    void TearDown() override
    {
        clerkConnection.reset();
        storeman.reset();
        BillFixture::TearDown();
    }

    // The clerk's connection on a server; the set's own in a file.
    db::Connection& clerk() { return clerkConnection ? *clerkConnection : db(); }

    // A bill of the kind's layout from `from` (to `to` for a transfer), one line of X.
    BillData billOf(const BillLayout& layout, QDate date, qint64 from, qint64 to, double qty, double price, double sold)
    {
        BillData b;
        for (const HeaderField& field : layout.lookupFields) {
            const qint64 id = field.fieldName == QLatin1String("fstockid1") ? from
                            : field.fieldName == QLatin1String("fstockid2") ? to
                                                                           : lookupIdOf(field.classId);
            b.lookupIds << (id ? QString::number(id) : QString());
            b.lookupTexts << (id ? QStringLiteral("选中") : QString());
        }
        for (qsizetype i = 0; i < layout.textFields.size(); ++i)
            b.fieldTexts << QString();
        b.date = date;
        BillLine line;
        line.gridRow = 1;
        line.cells.insert(1, LineCell{QStringLiteral("X"), QString::number(X), 0});
        line.cells.insert(6, LineCell{QString::number(qty), QString(), qty});
        if (price != 0) {
            line.cells.insert(7, LineCell{QString::number(price), QString(), price});
            line.cells.insert(8, LineCell{QString::number(qty * price), QString(), qty * price});
        }
        if (sold != 0)
            line.cells.insert(10, LineCell{QString::number(sold), QString(), sold});
        b.lines << line;
        return b;
    }

    qint64 lookupIdOf(int classId)
    {
        const char* table = classId == 1 ? "tblOrganization" : classId == 2 ? "tblSupply" : classId == 5 ? "tblDepartment" : nullptr;
        return table ? db().scalar(QStringLiteral("SELECT min(fitemid) FROM %1").arg(QLatin1String(table))).toLongLong() : 0;
    }

    SaveResult save(int kind, QDate date, qint64 from, double qty, double price = 0, qint64 to = 0, double sold = 0, bool red = false)
    {
        SaveContext c;
        c.kind = kind;
        c.userId = 1;
        c.year = date.year();
        c.period = date.month();
        c.stockSign = billkinds::of(kind).stockSign;
        c.defaultStock = A;
        c.forbidsNegativeStock = !GetParam();
        const BillLayout layout = BillLayout::read(clerk(), kind);
        BillData bill = billOf(layout, date, from, to, qty, price, sold);
        bill.red = red;
        return BillSaver(clerk(), layout).insertBill(bill, c);
    }

    qint64 saved(int kind, QDate date, qint64 from, double qty, double price = 0, qint64 to = 0, double sold = 0, bool red = false)
    {
        const SaveResult r = save(kind, date, from, qty, price, to, sold, red);
        EXPECT_TRUE(r.saved()) << (r.refusal ? r.refusal->text.toStdString() : std::string());
        return r.billId;
    }

    double line(const char* column, qint64 bill)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ?").arg(QLatin1String(column)), {bill}).toDouble();
    }

    // Both stock tables, as rows of text.
    QStringList stockTables()
    {
        QStringList rows;
        for (const QVariantList& r : db().query(QStringLiteral("SELECT fitemid, round(fqty, 6), round(famount, 6) FROM tblTimeStock ORDER BY fitemid")).rows())
            rows << QStringLiteral("%1 %2 %3").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString());
        const WarehouseStock::Quantities byWarehouse = WarehouseStock::current(db());
        for (auto it = byWarehouse.cbegin(); it != byWarehouse.cend(); ++it)
            rows << QStringLiteral("%1@%2 %3").arg(it.key().first).arg(it.key().second).arg(it.value());
        return rows;
    }

    // The item's stock as the current stock holds it: quantity and value.
    QStringList stockOf(qint64 item)
    {
        const db::Recordset rs = db().query(QStringLiteral("SELECT fqty, famount FROM tblTimeStock WHERE fitemid = ?"), {item});
        return rs.rows().isEmpty() ? QStringList() : QStringList{rs.rows().at(0).at(0).toString(), rs.rows().at(0).at(1).toString()};
    }

    // June's opening rows of X, warehouse by warehouse: quantity and value.
    QStringList juneOpening()
    {
        QStringList rows;
        for (const QVariantList& r : db().query(QStringLiteral("SELECT fstockid, total(fqty), total(famount) FROM tblStockBal "
                                                               "WHERE ftypeid = 1 AND fyear = 2024 AND fperiod = 6 AND fitemid = ? "
                                                               "GROUP BY fstockid ORDER BY fstockid"), {X}).rows())
            rows << QStringLiteral("%1 %2 %3").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString());
        return rows;
    }

    // A month's closing rows of X, warehouse by warehouse (by code): quantity and value.
    QStringList closingOf(PeriodClose::Period p)
    {
        QStringList rows;
        for (const QVariantList& r : db().query(QStringLiteral("SELECT s.fnumber, total(b.fqty), round(total(b.famount), 2) FROM tblStockBal AS b "
                                                               "JOIN tblStock AS s ON s.fitemid = b.fstockid WHERE b.ftypeid = 2 "
                                                               "AND b.fyear = ? AND b.fperiod = ? AND b.fitemid = ? "
                                                               "GROUP BY s.fnumber ORDER BY s.fnumber"), {p.year, p.month, X}).rows())
            rows << QStringLiteral("%1 %2 %3").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString());
        return rows;
    }

    // What 收发存汇总表 shows of X for the month in each warehouse: its closing quantity and amount.
    QStringList reported(PeriodClose::Period p)
    {
        QStringList rows;
        const QString code = db().scalar(QStringLiteral("SELECT fnumber FROM icitem WHERE fitemid = ?"), {X}).toString();
        for (const QString warehouse : {QStringLiteral("A"), QStringLiteral("B")}) {
            inoutsummary::Query query;
            query.begin = QDate(p.year, p.month, 1);
            query.end = query.begin.addMonths(1).addDays(-1);
            query.quantityDecimals = 2;
            query.warehouse = warehouse;
            for (const inoutsummary::Row& row : inoutsummary::read(clerk(), query)) {
                if (row.kind != inoutsummary::RowKind::Item || row.cells.at(inoutsummary::Code) != code)
                    continue;
                const auto figure = [&row](int column) {
                    return QString::number(QString(row.cells.at(column)).remove(QLatin1Char(',')).toDouble());
                };
                rows << QStringLiteral("%1 %2 %3").arg(warehouse, figure(inoutsummary::Qty4), figure(inoutsummary::Amount4));
            }
        }
        return rows;
    }

    qint64 X = 0;
    std::unique_ptr<testing_support::ClerkOperator> storeman;
    db::ConnectionPtr clerkConnection;
};

TEST_P(ShopMonthTest, SalesAndOtherIssuesCostAtTheCompanysAverageAndTheClosedMonthTakesNoBill)
{
    // A sale of 4 from A with no price but a selling amount of 40; 10 at 4 into B; 1 out of B; 3
    // moved from A to B at a booked 9 each.
    const qint64 sale = saved(Sale, may(10), A, 4, 0, 0, 40);
    const qint64 otherIn = saved(OtherIn, may(12), B, 10, 4);
    const qint64 otherOut = saved(OtherOut, may(14), B, 1);
    const qint64 transfer = saved(Transfer, may(31), A, 3, 9, B);
    const ActionResult checked = BillActions(clerk(), billkinds::of(Sale), 1).run(BillAction::Check, {sale, otherIn, otherOut, transfer});
    ASSERT_TRUE(checked.done) << checked.message.toStdString();

    // (10 x 2 + 10 x 4) / 20 = 3: the sale costs 12, the other issue 3; the transfer keeps its 27.
    const WeightedAverage::Result costed = WeightedAverage::run(db(), may(1), may(31), 2, A);
    ASSERT_TRUE(costed.refusal.isEmpty()) << costed.refusal.toStdString();
    EXPECT_DOUBLE_EQ(line("fPrice", sale), 3);
    EXPECT_DOUBLE_EQ(line("famount", sale), 12);
    EXPECT_DOUBLE_EQ(line("famountTax", sale), 40);
    EXPECT_DOUBLE_EQ(line("famount", otherOut), 3);
    EXPECT_DOUBLE_EQ(line("famount", transfer), 27);
    const QStringList before = stockTables();
    const QStringList expected{QStringLiteral("%1 15 45").arg(X), QStringLiteral("%1@%2 3").arg(X).arg(A),
                               QStringLiteral("%1@%2 12").arg(X).arg(B)};
    EXPECT_EQ(before, expected);

    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    // The closing rows of A and B add up to the company's 15 at 45.
    const db::Recordset closing = db().query(QStringLiteral("SELECT fstockid, fqty, famount FROM tblStockBal WHERE ftypeid = 2 "
                                                            "AND fyear = 2024 AND fperiod = 5 ORDER BY fstockid"));
    ASSERT_EQ(closing.rows().size(), 2);
    EXPECT_EQ(closing.rows().at(0).at(0).toLongLong(), A);
    EXPECT_DOUBLE_EQ(closing.rows().at(0).at(1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(closing.rows().at(1).at(1).toDouble(), 12);
    EXPECT_NEAR(closing.rows().at(0).at(2).toDouble() + closing.rows().at(1).at(2).toDouble(), 45, 1e-9);
    EXPECT_EQ(stockTables(), before);

    // The last day of the closed month is refused, naming it; the first of the next is not.
    const SaveResult refused = save(OtherOut, may(31), B, 1);
    ASSERT_FALSE(refused.saved());
    ASSERT_TRUE(refused.refusal);
    EXPECT_TRUE(refused.refusal->text.startsWith(QStringLiteral("2024年第5期已经结账"))) << refused.refusal->text.toStdString();
    EXPECT_EQ(stockTables(), before);
    const WeightedAverage::Result recosted = WeightedAverage::run(db(), may(31), QDate(2024, 6, 30), 2, A);
    EXPECT_TRUE(recosted.refusal.startsWith(QStringLiteral("2024年第5期已经结账"))) << recosted.refusal.toStdString();
    EXPECT_DOUBLE_EQ(line("famount", sale), 12);
    EXPECT_TRUE(WeightedAverage::run(db(), QDate(2024, 6, 1), QDate(2024, 6, 30), 2, A).refusal.isEmpty());
    // Nor is a bill of the closed month unchecked, cancelled or deleted.
    for (const BillAction action : {BillAction::Uncheck, BillAction::Cancel, BillAction::Delete}) {
        const ActionResult changed = BillActions(clerk(), billkinds::of(OtherOut), 1).run(action, {otherOut});
        EXPECT_FALSE(changed.done);
        EXPECT_TRUE(changed.message.contains(QStringLiteral("2024年第5期已经结账"))) << changed.message.toStdString();
    }
    EXPECT_EQ(stockTables(), before);

    ASSERT_EQ(PeriodClose::reopen(clerk(), May.next(), May), QString());
    EXPECT_EQ(stockTables(), before);
    const qint64 late = saved(OtherOut, may(31), B, 1);
    ASSERT_TRUE(BillActions(clerk(), billkinds::of(OtherOut), 1).run(BillAction::Check, {late}).done);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    EXPECT_TRUE(save(OtherOut, QDate(2024, 6, 1), B, 1).saved());
}

// May costed by the average and closed; June costed first in first out before and after the
// carry-forward. X: 10 at 2 in A; 25 at 2.77 into B; 12 moved from B to A at a booked 3.30; 5
// sold from A. The average is 89.25 / 35 = 2.55: the sale costs 12.75, and 30 stay at 76.50,
// 13 in B at that cost (33.15) and 17 in A, the heavier, taking the rest (43.35), as May's
// report shows each. June starts from them, the company's 30 at 76.50:
// - negative stock refused: 10 sold from A cost 25.50, and 20 stay at 51.00;
// - allowed: 35 sold from A on the 5th, 5 more than the company holds, and 10 at 2.80 into A on
//   the 20th: the sale costs 76.50 + 5 x 2.80 = 90.50 (2.585714286 a unit), and 5 stay at 14.00.
TEST_P(ShopMonthTest, FifoAfterACloseAndACarryForwardStartsFromTheCompanysUnitCost)
{
    const QList<qint64> mayBills{saved(OtherIn, may(5), B, 25, 2.77), saved(Transfer, may(10), B, 12, 3.3, A),
                                 saved(Sale, may(20), A, 5, 0, 0, 60)};
    ASSERT_TRUE(BillActions(clerk(), billkinds::of(Sale), 1).run(BillAction::Check, mayBills).done);
    const WeightedAverage::Result averaged = WeightedAverage::run(db(), may(1), may(31), 2, A);
    ASSERT_TRUE(averaged.refusal.isEmpty()) << averaged.refusal.toStdString();
    EXPECT_EQ(line("famount", mayBills.at(2)), 12.75);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    const QStringList opening{QStringLiteral("%1 17 43.35").arg(A), QStringLiteral("%1 13 33.15").arg(B)};
    EXPECT_EQ(juneOpening(), opening);

    const qint64 sale = GetParam() ? saved(Sale, june(5), A, 35, 0, 0, 400) : saved(Sale, june(5), A, 10, 0, 0, 100);
    if (GetParam())
        saved(OtherIn, june(20), A, 10, 2.8);
    const QString price = GetParam() ? QStringLiteral("2.585714286") : QStringLiteral("2.550000000");
    const QStringList stock = GetParam() ? QStringList{QStringLiteral("5"), QStringLiteral("14")}
                                         : QStringList{QStringLiteral("20"), QStringLiteral("51")};
    const double amount = GetParam() ? 90.5 : 25.5;
    const auto costJune = [&](const char* when) {
        ASSERT_TRUE(FifoCosting::costItem(db(), X, june(1), june(30), true)) << when;
        EXPECT_EQ(line("famount", sale), amount) << when;
        EXPECT_EQ(QString::number(line("fPrice", sale), 'f', 9), price) << when;
        EXPECT_EQ(stockOf(X), stock) << when;
    };
    costJune("with May's bills");
    ASSERT_EQ(CarryForward::trim(db(), {2024, 5, 2024, 6}), QString());
    EXPECT_EQ(juneOpening(), opening);
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = 0, famount = 0 WHERE finterid = ?"), {sale});
    costJune("carried forward");
}

// X has no stock; 10 at 2 come into A on May 3rd and 20 more on the 5th; May is costed or not
// and closed; 10 are sold on June 5th and June is costed first in first out, before and after
// the carry-forward. Where May was costed first in first out, or needed no costing, the close keeps
// X's layers and June prices as one run over both months does; by the average, June starts
// from one layer at the average's unit cost.
// - no issue in May: layers 10 at 2 and 20 at 3; the sale costs 10 x 2 = 20.00, where one layer
//   of 30 at 80.00 would give 26.67;
// - 4 sold in May cost 8.00: layers 6 at 2 and 20 at 3; the sale costs 6 x 2 + 4 x 3 = 24.00
//   (one layer of 26 at 72.00: 27.69);
// - 25 sold in May cost 10 x 2 + 15 x 3 = 65.00, and 18 of them returned bring back the last
//   15 at 3 and 3 at 2 (51.00), each as the oldest stock: layers 3 at 2, 15 at 3 and 5 at 3;
//   the sale costs 3 x 2 + 7 x 3 = 27.00 (one layer of 23 at 66.00: 28.70);
// - 20 came in at 3.50 and May by the average, 90 / 30 = 3.00: the 4 sold cost 12.00 and 26 stay
//   at 78.00, which the layers' 82.00 is not: the sale costs 30.00 (the layers would give 26.00);
// - as the second, then May reopened and both months costed in one run, and May closed again.
TEST_P(ShopMonthTest, FifoAfterACloseStartsFromTheLayersTheCloseKept)
{
    enum class Costing { None, Fifo, Average };
    struct Case {
        const char* name;
        double receiptPrice;
        double sold;       // in May, on the 10th
        double returned;   // of them, on the 15th
        Costing costing;
        bool reopened;
        double juneCost;
        QStringList stock;
    };
    const QList<Case> cases{
        {"no issue in May", 3, 0, 0, Costing::None, false, 20, {QStringLiteral("20"), QStringLiteral("60")}},
        {"part of the first layer issued", 3, 4, 0, Costing::Fifo, false, 24, {QStringLiteral("16"), QStringLiteral("48")}},
        {"a return larger than a layer", 3, 25, 18, Costing::Fifo, false, 27, {QStringLiteral("13"), QStringLiteral("39")}},
        {"May by the average", 3.5, 4, 0, Costing::Average, false, 30, {QStringLiteral("16"), QStringLiteral("48")}},
        {"reopened and closed again", 3, 4, 0, Costing::Fifo, true, 24, {QStringLiteral("16"), QStringLiteral("48")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startInMay(false);
        QList<qint64> mayBills{saved(OtherIn, may(3), A, 10, 2), saved(OtherIn, may(5), A, 20, c.receiptPrice)};
        if (c.sold != 0)
            mayBills << saved(Sale, may(10), A, c.sold, 0, 0, c.sold * 5);
        if (c.returned != 0)
            mayBills << saved(Sale, may(15), A, c.returned, 0, 0, c.returned * 5, true);
        ASSERT_TRUE(BillActions(clerk(), billkinds::of(Sale), 1).run(BillAction::Check, mayBills).done);
        if (c.costing == Costing::Fifo)
            ASSERT_TRUE(FifoCosting::costItem(db(), X, may(1), may(31), true));
        if (c.costing == Costing::Average)
            ASSERT_TRUE(WeightedAverage::run(db(), may(1), may(31), 2, A).refusal.isEmpty());
        ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
        const qint64 sale = saved(Sale, june(5), A, 10, 0, 0, 50);
        if (c.reopened) {
            ASSERT_EQ(PeriodClose::reopen(clerk(), May.next(), May), QString());
            ASSERT_TRUE(FifoCosting::costItem(db(), X, may(1), june(30), true));
            EXPECT_EQ(line("famount", sale), c.juneCost) << "one run over both months";
            ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
        }
        const auto costJune = [&](const char* when) {
            db().execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = 0, famount = 0 WHERE finterid = ?"), {sale});
            ASSERT_TRUE(FifoCosting::costItem(db(), X, june(1), june(30), true)) << when;
            EXPECT_EQ(line("famount", sale), c.juneCost) << when;
            EXPECT_EQ(stockOf(X), c.stock) << when;
        };
        costJune("closed");
        ASSERT_EQ(CarryForward::trim(db(), {2024, 5, 2024, 6}), QString());
        costJune("carried forward");
    }
}

// X: 10 at 2 in A; on May 5th 10 at 3.50 into B, on the 10th 4 moved from A to B at a booked
// 2.50, on the 20th 8 sold from B; May by the average, (20 + 35) / 20 = 2.75: the sale costs
// 22.00, and 12 stay at 33.00. May's report values each warehouse's 6 at the company's 2.75,
// 16.50 (its lines would leave A 20 - 10 = 10.00 and B 35 + 10 - 22 = 23.00), and so does the
// close. In June 6 sold from A cost 6 x 2.75 = 16.50: A holds none, at 0.00, and B its 6 at
// 16.50, and the close books that.
TEST_P(ShopMonthTest, TheCloseBooksEachWarehouseAsTheMonthsReportShowsIt)
{
    const QList<qint64> mayBills{saved(OtherIn, may(5), B, 10, 3.5), saved(Transfer, may(10), A, 4, 2.5, B),
                                 saved(Sale, may(20), B, 8, 0, 0, 80)};
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, mayBills).done);
    ASSERT_TRUE(WeightedAverage::run(db(), may(1), may(31), 2, A).refusal.isEmpty());
    EXPECT_EQ(line("famount", mayBills.at(2)), 22);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    EXPECT_EQ(closingOf(May), (QStringList{QStringLiteral("A 6 16.5"), QStringLiteral("B 6 16.5")}));
    EXPECT_EQ(reported(May), closingOf(May));

    const qint64 sale = saved(Sale, june(10), A, 6, 0, 0, 60);
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, {sale}).done);
    ASSERT_TRUE(WeightedAverage::run(db(), june(1), june(30), 2, A).refusal.isEmpty());
    EXPECT_EQ(line("famount", sale), 16.5);
    ASSERT_EQ(PeriodClose::close(clerk(), May.next()), QString());
    EXPECT_EQ(closingOf(May.next()), (QStringList{QStringLiteral("A 0 0"), QStringLiteral("B 6 16.5")}));
    EXPECT_EQ(reported(May.next()), closingOf(May.next()));
}

// X opens with 0.1 at 0.10 and 0.2 at 0.20 in A and -0.3 at -0.30 in B: units that sum to
// nothing, which give no unit cost, so each warehouse opens at nothing. 1 at 4 into A on May 9th:
// the company closes May with 1 at 4.00, and May's report and its close give B's -0.3 at that
// cost, -1.20, and A, the heavier, the rest: 1.3 at 5.20.
TEST_P(ShopMonthTest, WarehousesWhoseUnitsSumToNothingOpenAtNothing)
{
    startInMay(false);
    for (const auto& [warehouse, qty] : {std::pair{A, 0.1}, {A, 0.2}, {B, -0.3}})
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fstockid, funitid, fmemory) "
                                    "VALUES (?, ?, 1, ?, ?, (SELECT funitid FROM icitem WHERE fitemid = ?), '')"),
                     {X, qty, qty, warehouse, X});
    StockRebuild::rebuild(db(), {}, A);
    const qint64 receipt = saved(OtherIn, may(9), A, 1, 4);
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, {receipt}).done);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    EXPECT_EQ(closingOf(May), (QStringList{QStringLiteral("A 1.3 5.2"), QStringLiteral("B -0.3 -1.2")}));
    EXPECT_EQ(reported(May), closingOf(May));
}

// A first-in-first-out run that refuses X keeps May open, the close naming X and the day to
// cost from, on a server in its function too; once a run prices X, May closes and June prices
// as one run over both months.
// - negative stock allowed: 5 at 2 come in on May 3rd and 8 are sold on the 20th: May alone ends
//   owing 3. With June's 10 at 3 (the 10th) and sale of 4 (the 15th) costed from May 1st, May's
//   sale costs 5 x 2 + 3 x 3 = 19.00 and June's 4 x 3 = 12.00; May closes owing 3 at -9.00, and
//   June costed alone again gives 12.00 and ends with 3 at 9.00.
// - refused: 5 at 2 come in and 2 are sent back booked at 12.00, which leaves 3 worth -2.00, and
//   1 is sold: refused until the send-back is cancelled; then the sale costs 2.00, and May closes
//   with 4 at 8.00.
TEST_P(ShopMonthTest, ACloseWaitsForTheRunThatPricesWhatARefusedRunLeft)
{
    startInMay(false);
    QList<qint64> mayBills{saved(OtherIn, may(3), A, 5, 2)};
    qint64 sentBack = 0;
    if (GetParam()) {
        mayBills << saved(Sale, may(20), A, 8, 0, 0, 80);
    } else {
        sentBack = saved(OtherIn, may(5), A, 2, 6, 0, 0, true);
        mayBills << sentBack << saved(Sale, may(20), A, 1, 0, 0, 10);
    }
    const qint64 maySale = mayBills.last();
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, mayBills).done);
    EXPECT_FALSE(FifoCosting::costItem(db(), X, may(1), may(31), true));
    const QString code = db().scalar(QStringLiteral("SELECT fnumber || ' ' || fname FROM icitem WHERE fitemid = ?"), {X}).toString();
    const QString refusal = QStringLiteral("以下货品有先进先出核算未能算出的出库成本，2024年第5期不能结账！\n%1（2024-05-01起）\n"
                                           "请从2024-05-01起核算出库成本（库存小于零时，截止日期要延至补足库存的入库之后），核算成功后再结账。")
                                .arg(code);
    const QStringList before = stockTables();
    EXPECT_EQ(PeriodClose::close(clerk(), May), refusal);
    if (onServer()) {
        // Called without the program's own check, the function refuses in the same words, and the
        // program shows all their lines.
        QString byHand;
        try {
            db::OperatorProof::callAll(clerk(), {{QStringLiteral("SELECT api.close_period(2024, 5, '[]')"), {}}});
        } catch (const db::DbError& e) {
            byHand = e.message();
        }
        EXPECT_EQ(byHand, QStringLiteral("服务器拒绝了这项操作：") + refusal);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear IS NOT NULL")).toInt(), 0);
    EXPECT_EQ(stockTables(), before);

    if (GetParam()) {
        const QList<qint64> juneBills{saved(OtherIn, june(10), A, 10, 3), saved(Sale, june(15), A, 4, 0, 0, 40)};
        ASSERT_TRUE(BillActions::checkBills(clerk(), 1, juneBills).done);
        ASSERT_TRUE(FifoCosting::costItem(db(), X, may(1), june(30), true));
        EXPECT_EQ(line("famount", maySale), 19);
        EXPECT_EQ(line("famount", juneBills.at(1)), 12);
        ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
        EXPECT_EQ(closingOf(May), QStringList{QStringLiteral("A -3 -9")});
        db().execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = 0, famount = 0 WHERE finterid = ?"), {juneBills.at(1)});
        ASSERT_TRUE(FifoCosting::costItem(db(), X, june(1), june(30), true));
        EXPECT_EQ(line("famount", maySale), 19);
        EXPECT_EQ(line("famount", juneBills.at(1)), 12);
        EXPECT_EQ(stockOf(X), (QStringList{QStringLiteral("3"), QStringLiteral("9")}));
    } else {
        for (const BillAction action : {BillAction::Uncheck, BillAction::Cancel})
            ASSERT_TRUE(BillActions(clerk(), billkinds::of(OtherIn), 1).run(action, {sentBack}).done);
        ASSERT_TRUE(FifoCosting::costItem(db(), X, may(1), may(31), true));
        EXPECT_EQ(line("famount", maySale), 2);
        ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
        EXPECT_EQ(closingOf(May), QStringList{QStringLiteral("A 4 8")});
    }
}

// What a refused first-in-first-out run left is priced by the average too, where the average
// prices X: with negative stock allowed (5 at 2 in, 8 sold) the sale costs 8 x 2 = 16.00 and May
// closes owing 3 at -6.00; refused (5 at 2 in, 2 sent back at 12.00, 1 sold) the 3 left are worth
// -2.00, which the average does not price, and May stays open.
TEST_P(ShopMonthTest, AnAverageRunPricesWhatARefusedRunLeftWhereItPricesTheItem)
{
    startInMay(false);
    QList<qint64> mayBills{saved(OtherIn, may(3), A, 5, 2)};
    if (GetParam())
        mayBills << saved(Sale, may(20), A, 8, 0, 0, 80);
    else
        mayBills << saved(OtherIn, may(5), A, 2, 6, 0, 0, true) << saved(Sale, may(20), A, 1, 0, 0, 10);
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, mayBills).done);
    EXPECT_FALSE(FifoCosting::costItem(db(), X, may(1), may(31), true));
    const WeightedAverage::Result averaged = WeightedAverage::run(db(), may(1), may(31), 2, A);
    ASSERT_TRUE(averaged.refusal.isEmpty());
    if (GetParam()) {
        EXPECT_EQ(line("famount", mayBills.last()), 16);
        ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
        EXPECT_EQ(closingOf(May), QStringList{QStringLiteral("A -3 -6")});
    } else {
        EXPECT_EQ(averaged.unpriced.size(), 1);
        EXPECT_TRUE(PeriodClose::close(clerk(), May).contains(QStringLiteral("2024年第5期不能结账")));
    }
}

// The set starts in May. A bill dated April is refused, saved or changed, as one in a closed month
// is, on a server by its function too. One an earlier build saved on April 20th (5 at 4 into A,
// not checked) keeps May open until it is checked, is neither cancelled nor deleted, and counts
// in May's close: with 3 sold in May at the average (20 + 20) / 15, costing 8.00, May closes with
// 12 at 32.00, the current stock, which a carry-forward keeps.
TEST_P(ShopMonthTest, NoBillLiesBeforeTheStartAndThoseThatDoCountInTheFirstClose)
{
    const QString before = QStringLiteral("单据日期在账套启用期间（2024年第5期）之前，不能保存！\n"
                                          "账套的期初数据是启用时的库存，请把单据日期改在启用期间或以后。");
    const SaveResult refused = save(OtherIn, QDate(2024, 4, 30), A, 5, 4);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->text, before);
    const qint64 sale = saved(Sale, may(10), A, 3, 0, 0, 30);
    BillData changed = billOf(BillLayout::read(clerk(), Sale), QDate(2024, 4, 30), A, 0, 3, 0, 30);
    SaveContext context;
    context.kind = Sale;
    context.userId = 1;
    context.stockSign = -1;
    context.defaultStock = A;
    const SaveResult change = BillSaver(clerk(), BillLayout::read(clerk(), Sale)).updateBill(sale, changed, context);
    ASSERT_TRUE(change.refusal);
    EXPECT_EQ(change.refusal->text, before);

    // As an earlier build saved it, and its stock counted.
    const qint64 april = 9001;
    db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, fcancellation, "
                                "frob, fOperator, fstockid1) VALUES (?, 'QT-0420', '2024-04-20', 2024, 4, ?, 0, 0, 0, 1, ?)"),
                 {april, OtherIn, A});
    db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
                                "VALUES (?, 1, 1, ?, 5, 4, 20, (SELECT funitid FROM icstockbillentry WHERE finterid = ?))"),
                 {april, X, sale});
    StockRebuild::rebuild(db(), {}, A);
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, {sale}).done);
    EXPECT_EQ(PeriodClose::openBills(clerk(), May).size(), 1);
    EXPECT_TRUE(PeriodClose::close(clerk(), May).startsWith(QStringLiteral("当前期间存在未审核的单据")));
    for (const BillAction action : {BillAction::Cancel, BillAction::Delete}) {
        const ActionResult result = BillActions(clerk(), billkinds::of(OtherIn), 1).run(action, {april});
        EXPECT_FALSE(result.done);
        EXPECT_TRUE(result.message.contains(QStringLiteral("单据日期在账套启用期间（2024年第5期）之前，不能反审核、作废、恢复或删除！")))
            << result.message.toStdString();
    }
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, {april}).done);
    ASSERT_TRUE(WeightedAverage::run(db(), may(1), may(31), 2, A).refusal.isEmpty());
    EXPECT_EQ(line("famount", sale), 8);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    EXPECT_EQ(closingOf(May), QStringList{QStringLiteral("A 12 32")});
    EXPECT_EQ(stockOf(X), (QStringList{QStringLiteral("12"), QStringLiteral("32")}));
    // The carry-forward finds June's opening rows holding the stock the bills it removes made.
    ASSERT_EQ(CarryForward::trim(db(), {2024, 5, 2024, 6}), QString());
    StockRebuild::rebuild(db(), {}, A);
    EXPECT_EQ(stockOf(X), (QStringList{QStringLiteral("12"), QStringLiteral("32")}));
}

// May costed by the average where first in first out costs the same: 10 at 3, 10 at 1 and 10 at
// 5 come in (the 2nd to the 4th) and 10 are sold (the 10th), costing 30.00 either way, and the
// close keeps the layers 10 at 10.00 and 10 at 50.00, which add up to the 60.00 booked. June's
// sale of 10 costs 10.00, as one run over both months prices it; one layer at the average would
// give 30.00.
TEST_P(ShopMonthTest, AMonthCostedByTheAverageKeepsTheLayersThatAddUp)
{
    startInMay(false);
    const QList<qint64> mayBills{saved(OtherIn, may(2), A, 10, 3), saved(OtherIn, may(3), A, 10, 1), saved(OtherIn, may(4), A, 10, 5),
                                 saved(Sale, may(10), A, 10, 0, 0, 100)};
    ASSERT_TRUE(BillActions::checkBills(clerk(), 1, mayBills).done);
    ASSERT_TRUE(WeightedAverage::run(db(), may(1), may(31), 2, A).refusal.isEmpty());
    EXPECT_EQ(line("famount", mayBills.at(3)), 30);
    ASSERT_EQ(PeriodClose::close(clerk(), May), QString());
    EXPECT_EQ(db().query(QStringLiteral("SELECT flayer, fqty, famount FROM tblFifoLayer WHERE fyear = 2024 AND fperiod = 6 "
                                        "AND fitemid = ? ORDER BY flayer"), {X}).rows(),
              (QList<QVariantList>{{0, 10.0, 10.0}, {1, 10.0, 50.0}}));
    const qint64 sale = saved(Sale, june(5), A, 10, 0, 0, 100);
    ASSERT_TRUE(FifoCosting::costItem(db(), X, june(1), june(30), true));
    EXPECT_EQ(line("famount", sale), 10);
    ASSERT_EQ(PeriodClose::reopen(clerk(), May.next(), May), QString());
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = 0, famount = 0 WHERE finterid = ?"), {sale});
    ASSERT_TRUE(FifoCosting::costItem(db(), X, may(1), june(30), true));
    EXPECT_EQ(line("famount", mayBills.at(3)), 30);
    EXPECT_EQ(line("famount", sale), 10) << "one run over both months";
}

INSTANTIATE_TEST_SUITE_P(NegativeStock, ShopMonthTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Allowed" : "Refused"; });

} // namespace
