// One rule rounds every figure: half away from zero on the decimal the figure reads as, to the
// cent, in the set's SQL as in the program, in a file as on a server. 332.25 over 2 is 166.13,
// and 2.675, whose nearest double lies below it, is 2.68.
#include "billframe/journal/BillJournal.h"
#include "common/BillKinds.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/WeightedAverage.h"
#include "modules/report/ReportRows.h"
#include "modules/report/summary/SummaryReport.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "tests/common/StockBooksFixture.h"

namespace {

constexpr qint64 A = 24;
constexpr int SaleKind = 4;
constexpr qint64 Shop = 801;   // a warehouse of the set, which keeps all its bill kinds: sales are costed
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 1, 31);

class MoneyRoundingTest : public StockBooksFixture {
protected:
    qint64 addSale(double qty, int red = 0)
    {
        Bill sale{SaleKind, kFrom.addDays(9), {{A, qty, 0}}, 1, 0, red};
        sale.warehouse = int(Shop);
        return addBill(sale);
    }

    bool weightedAverage() { return WeightedAverage::run(db(), kFrom, kTo, 2, Shop).refusal.isEmpty(); }

    double lineAmount(qint64 bill)
    {
        return number(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = ?"), {bill});
    }

    // The 成本金额 of the item's row in 客户产品销售汇总表, as shown.
    QString summaryCost()
    {
        summary::Query query;
        query.kind = summary::Kind::CustomerSales;
        query.beginDate = kFrom.toString(Qt::ISODate);
        query.endDate = kTo.toString(Qt::ISODate);
        const ReportRows rows = summary::read(db(), query);
        const int amount = int(summary::roles(query.kind).indexOf(summary::Role::Amount));
        return rows.rows.isEmpty() ? QString() : shown(QStringLiteral("#,###.##"), rows.rows.first().at(amount));
    }

    // The `field` of the sales journal's first line, as shown in its column's format.
    QString journalCell(const QString& field)
    {
        const JournalData data = BillJournal(db(), SaleKind, billkinds::of(SaleKind).view).load(SqlWhere{});
        for (int c = 0; c < data.columns.size(); ++c)
            if (data.columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0 && data.rowCount() > 0)
                return shown(data.columns.at(c).format, data.cells(0).at(c));
        return QStringLiteral("no column %1").arg(field);
    }

    static QString shown(const QString& format, const QString& text)
    {
        return ui::DisplayFormat::parse(format).apply(text);
    }
};

// round() in the set's own SQL: SQLite's is the program's, a server's the set's function.
TEST_F(MoneyRoundingTest, TheSetsRoundRoundsHalfAwayFromZeroOnTheDecimalTyped)
{
    struct Case { const char* expression; double expected; };
    const Case cases[] = {
        {"332.25 / 2", 166.13}, {"2.675", 2.68}, {"-2.675", -2.68}, {"1.005", 1.01}, {"0.125", 0.13}, {"-0.125", -0.13},
        {"0.7 * 1.5", 1.05}, {"5.35 / 2 * 3", 8.03}, {"123456.785", 123456.79}, {"-0.004", 0}, {"3000000.005", 3000000.01},
        {"1e300", 1e300},
    };
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("SELECT round(CAST(%1 AS REAL), 2)").arg(QLatin1String(c.expression));
        EXPECT_EQ(db().scalar(sql).toDouble(), c.expected) << c.expression;
    }
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT round(CAST(NULL AS REAL), 2)")).isNull());
    struct Places { const char* places; double expected; };
    for (const Places& p : {Places{"0", 3}, Places{"-3", 3}, Places{"NULL", 3}, Places{"100000", 2.5}})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT round(CAST(2.5 AS REAL), %1)").arg(QLatin1String(p.places))).toDouble(), p.expected)
            << p.places;
    if (!onServer())
        return;
    // What a file cannot hold a server's function gives back as it is.
    for (const char* special : {"NaN", "Infinity", "-Infinity"}) {
        const QString sql = QStringLiteral("SELECT CAST(round(CAST('%1' AS double precision), 2) AS text)").arg(QLatin1String(special));
        EXPECT_EQ(db().scalar(sql).toString(), QLatin1String(special));
    }
}

// Two units cost `amount`; the one sold costs half of it, to the cent, the other keeps the rest.
// Worked by hand: 332.25 / 2 = 166.125 → 166.13, 166.12 left; 5.35 / 2 = 2.675 → 2.68, 2.67 left;
// 2.01 / 2 = 1.005 → 1.01, 1.00 left. A red sale of one brings back -166.13.
TEST_F(MoneyRoundingTest, CostingRunsPriceHalfCentsUpAsTheShopDoes)
{
    struct Case { double amount; double sold; double left; };
    const Case cases[] = {{332.25, 166.13, 166.12}, {5.35, 2.68, 2.67}, {2.01, 1.01, 1.00}};
    for (const bool fifo : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (fifo ? "first in first out " : "weighted average ") << c.amount);
            clear();
            addInitial(A, 2, c.amount);
            const qint64 sale = addSale(1);
            if (fifo)
                ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo, true));
            else
                ASSERT_TRUE(weightedAverage());
            EXPECT_EQ(lineAmount(sale), c.sold);
            EXPECT_EQ(stockAmount(A), c.left);
        }
    }
    clear();
    addInitial(A, 2, 332.25);
    const qint64 red = addSale(-1, 1);
    ASSERT_TRUE(weightedAverage());
    EXPECT_EQ(lineAmount(red), -166.13);
    EXPECT_EQ(stockAmount(A), 498.38) << "332.25 + 166.13";
}

// An average issued whole leaves nothing: the last sale takes what is left, so that value and
// units reach zero together. Worked by hand: 2 bought for 332.25 (166.125 a unit) go out at
// 166.13 then 166.12; 1 at 2.67 and 1 at 2.68 (2.675) at 2.68 then 2.67; 3 for 10.00 at 3.33,
// 3.33, 3.34. Two of those three sold leave 1 unit at 3.34, each sale at the average's 3.33.
TEST_F(MoneyRoundingTest, TheLastIssueOfAnAverageTakesWhatIsLeft)
{
    struct Case { QList<std::pair<double, double>> bought; int sold; QList<double> costs; double leftQty; double leftAmount; };
    const Case cases[] = {{{{2, 332.25}}, 2, {166.13, 166.12}, 0, 0},
                          {{{1, 2.67}, {1, 2.68}}, 2, {2.68, 2.67}, 0, 0},
                          {{{3, 10.00}}, 3, {3.33, 3.33, 3.34}, 0, 0},
                          {{{3, 10.00}}, 2, {3.33, 3.33}, 1, 3.34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bought.size() << " receipts, " << c.sold << " sold");
        clear();
        for (const auto& [qty, amount] : c.bought) {
            Bill receipt{1, kFrom.addDays(2), {{A, qty, amount}}};
            receipt.warehouse = int(Shop);
            addBill(receipt);
        }
        for (int i = 0; i < c.sold; ++i)
            addSale(1);
        ASSERT_TRUE(weightedAverage());
        QList<double> costs;
        for (const QVariantList& row : db().query(QStringLiteral("SELECT e.famount FROM icstockbillentry AS e JOIN icstockbill AS h "
                                                                 "ON h.finterid = e.finterid WHERE h.ftrantype = ? ORDER BY h.finterid"),
                                                  {SaleKind})
                                           .rows())
            costs << row.at(0).toDouble();
        EXPECT_EQ(costs, c.costs);
        const QString left = QStringLiteral("SELECT sum(CASE WHEN h.ftrantype = ? THEN -e.%1 ELSE e.%1 END) FROM icstockbillentry AS e "
                                            "JOIN icstockbill AS h ON h.finterid = e.finterid WHERE e.fitemid = ?");
        EXPECT_EQ(number(left.arg(QLatin1String("fqty")), {SaleKind, A}), c.leftQty);
        EXPECT_EQ(qRound64(number(left.arg(QLatin1String("famount")), {SaleKind, A}) * 100), qRound64(c.leftAmount * 100));
    }
}

// The sale's cost shows the same in 客户产品销售汇总表 and in the sales journal.
TEST_F(MoneyRoundingTest, TheSalesSummaryAndTheJournalShowTheCostTheBooksKeep)
{
    addInitial(A, 2, 332.25);
    addSale(1);
    ASSERT_TRUE(weightedAverage());
    EXPECT_EQ(summaryCost(), QStringLiteral("166.13"));
    EXPECT_EQ(journalCell(QStringLiteral("fAmount")), QStringLiteral("166.13"));
    EXPECT_EQ(journalCell(QStringLiteral("fPrice")), QStringLiteral("166.13")) << "166.125 a unit";
}

// An item opening in two warehouses, 10.70 for its 4 units whatever each row was given, at one
// unit cost: 2.675. The warehouse with 1 holds 2.68, the one with 3 (the most) what is left, 8.02.
TEST_F(MoneyRoundingTest, InitialStockSplitOverWarehousesRoundsTheHalfCentUp)
{
    const qint64 one = number(QStringLiteral("SELECT min(fitemid) FROM tblStock"));
    const qint64 three = number(QStringLiteral("SELECT max(fitemid) FROM tblStock"));
    ASSERT_NE(one, three);
    InitialStock::Row row;
    row.itemId = A;
    row.qty = 1;
    row.amount = 10.70;
    row.warehouse = one;
    InitialStock::Row more = row;
    more.qty = 3;
    more.amount = 0;
    more.warehouse = three;
    InitialStock::save(db(), {row, more}, 0);
    const auto stored = [this](qint64 warehouse) {
        return number(QStringLiteral("SELECT famount FROM tblStockBal WHERE fitemid = ? AND fstockid = ?"), {A, warehouse});
    };
    EXPECT_EQ(stored(one), 2.68);
    EXPECT_EQ(stored(three), 8.02);
    EXPECT_EQ(stockAmount(A), 10.70);
}

} // namespace
