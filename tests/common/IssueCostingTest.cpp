#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WeightedAverage.h"
#include "platform/db/DbError.h"
#include "tests/support/InjectedFault.h"
#include "tests/common/StockBooksFixture.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

constexpr qint64 A = 24;
constexpr qint64 B = 25;
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 1, 31);

QDate jan(int day) { return QDate(2024, 1, day); }

} // namespace

class IssueCostingTest : public StockBooksFixture {
protected:
    // Of the bill's first line.
    double price(qint64 bill) { return firstLine(QStringLiteral("fPrice"), bill); }
    double amount(qint64 bill) { return firstLine(QStringLiteral("famount"), bill); }

private:
    double firstLine(const QString& column, qint64 bill)
    {
        return number(QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ? ORDER BY fentryid LIMIT 1").arg(column), {bill});
    }
};

// Histories worked out by hand; `issue` is the line whose FIFO price is checked, and whose
// amount is that price times its units, to the cent.
TEST_F(IssueCostingTest, FifoPricesFromTheOldestLayers)
{
    struct Case {
        const char* what;
        std::function<qint64()> history;
        double price;
        double amount;
    };
    const QList<Case> cases = {
        {"two receipts, an issue spanning both", [&] {
             addBill({1, jan(2), {{A, 10, 10}}});
             addBill({1, jan(3), {{A, 10, 20}}});
             return addBill({3, jan(5), {{A, 15, 0}}});
         }, 1.333333333, 20},
        {"an issue before any receipt", [&] {
             const qint64 issue = addBill({3, jan(2), {{A, 5, 0}}});
             addBill({1, jan(10), {{A, 10, 30}}});
             return issue;
         }, 3, 15},
        {"a red receipt among the layers", [&] {
             addBill({1, jan(2), {{A, 10, 10}}});
             addBill({1, jan(3), {{A, -2, -2}}, 1, 0, 1});
             return addBill({3, jan(5), {{A, 4, 0}}});
         }, 1, 4},
        {"initial stock is the oldest layer", [&] {
             addInitial(A, 5, 10);
             addBill({1, jan(3), {{A, 5, 20}}});
             return addBill({3, jan(5), {{A, 6, 0}}});
         }, 2.333333333, 14},
        {"a period close in the middle changes nothing", [&] {
             addInitial(A, 5, 10);
             addBill({1, jan(3), {{A, 5, 20}}});
             const qint64 issue = addBill({3, jan(5), {{A, 6, 0}}});
             EXPECT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
             return issue;
         }, 2.333333333, 14},
        {"the worked example", [&] {
             addInitial(A, 10, 20);
             addBill({1, jan(5), {{A, 10, 30}}});
             addBill({1, QDate(2024, 2, 1), {{A, 10, 40}}});
             return addBill({3, jan(10), {{A, 15, 0}}});
         }, 2.333333333, 35},
        {"bills after the range are not known at its end", [&] {
             addInitial(A, 10, 20);
             addBill({1, jan(5), {{A, 10, 30}}});
             const qint64 issue = addBill({3, jan(10), {{A, 15, 0}}});
             addBill({1, QDate(2024, 2, 1), {{A, 10, 40}}});
             addBill({3, QDate(2024, 2, 15), {{A, 10, 0}}});
             return issue;
         }, 2.333333333, 35},
        {"a stock-count gain is a receipt at its stored amount", [&] {
             addBill({5, jan(2), {{A, 10, 20}}});
             return addBill({3, jan(5), {{A, 4, 0}}});
         }, 2, 8},
        {"a stock-count loss before the issue takes the oldest stock", [&] {
             addBill({1, jan(2), {{A, 10, 20}}});
             addBill({1, jan(3), {{A, 10, 30}}});
             addBill({5, jan(4), {{A, -5, -10}}});
             return addBill({3, jan(6), {{A, 10, 0}}});
         }, 2.5, 25},
        {"a stock-count loss after the issue leaves it the oldest stock", [&] {
             addBill({1, jan(2), {{A, 10, 20}}});
             addBill({1, jan(3), {{A, 10, 30}}});
             const qint64 issue = addBill({3, jan(4), {{A, 10, 0}}});
             addBill({5, jan(6), {{A, -5, -15}}});
             return issue;
         }, 2, 20},
    };
    for (const Case& c : cases) {
        clear();
        const qint64 issue = c.history();
        ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo)) << c.what;
        EXPECT_NEAR(price(issue), c.price, 1e-12) << c.what;
        EXPECT_NEAR(amount(issue), c.amount, 1e-9) << c.what;
    }
}

// Both runs write amounts to the cent: 25 units at 76.50 / 30 come to 63.74999999999999 in
// doubles, stored as 63.75, and the 5 left keep 12.75.
TEST_F(IssueCostingTest, CostingWritesAmountsToTheCent)
{
    for (const bool fifo : {false, true}) {
        clear();
        addInitial(A, 30, 76.5);
        const qint64 issue = addBill({3, jan(10), {{A, 25, 0}}});
        if (fifo)
            ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo));
        else
            ASSERT_TRUE(WeightedAverage::run(db(), kFrom, kTo, 2).refusal.isEmpty());
        EXPECT_EQ(amount(issue), 63.75) << (fifo ? "first in first out" : "average");
        EXPECT_EQ(stockAmount(A), 12.75) << (fifo ? "first in first out" : "average");
    }
}

// The return brings back the last 5 units the issue took, the January layer's, at 3; the
// issue before it keeps its cost.
TEST_F(IssueCostingTest, FifoLeavesAnIssueBeforeAReturnAsItWas)
{
    addInitial(A, 10, 20);
    addBill({1, jan(5), {{A, 10, 30}}});
    addBill({1, QDate(2024, 2, 1), {{A, 10, 40}}});
    const qint64 issue = addBill({3, jan(10), {{A, 15, 0}}});
    const qint64 red = addBill({3, jan(20), {{A, -5, 0}}, 1, 0, 1});
    ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo));
    EXPECT_NEAR(price(issue), 2.333333333, 1e-12);
    EXPECT_NEAR(price(red), 3, 1e-12);
    EXPECT_NEAR(amount(red), -15, 1e-9);
    EXPECT_EQ(LastCostDate::read(db()), kTo);
}

// A return takes back what its goods cost when they went out, the goods issued last first; units
// beyond every issue come back at the price of the oldest stock. The January issue was costed
// at 2 by an earlier run.
TEST_F(IssueCostingTest, FifoValuesAReturnAtTheLayerItGoesBackTo)
{
    struct Case {
        const char* what;
        std::function<qint64()> history;
        double price;
        double stockQty;
        double stockAmount;
    };
    const QDate feb(2024, 2, 1);
    const QList<Case> cases = {
        {"a return larger than the oldest layer", [&] {
             addBill({1, jan(1), {{A, 100, 200}}});
             addBill({3, jan(15), {{A, 80, 160}}});
             addBill({1, feb, {{A, 50, 150}}});
             return addBill({3, QDate(2024, 2, 10), {{A, -30, 0}}, 1, 0, 1});
         }, 2, 100, 250},
        {"a return with nothing left in stock", [&] {
             addBill({1, jan(2), {{A, 10, 20}}});
             addBill({3, jan(5), {{A, 10, 20}}});
             return addBill({3, QDate(2024, 2, 3), {{A, -4, 0}}, 1, 0, 1});
         }, 2, 4, 8},
        {"a return partly absorbed by an issue before it", [&] {
             addBill({1, jan(2), {{A, 10, 20}}});
             addBill({1, feb, {{A, 10, 30}}});
             addBill({3, QDate(2024, 2, 5), {{A, 4, 0}}});
             return addBill({3, QDate(2024, 2, 6), {{A, -6, 0}}, 1, 0, 1});
         }, 2, 22, 20 + 30 - 8 + 12},
    };
    for (const Case& c : cases) {
        clear();
        const qint64 red = c.history();
        StockRebuild::rebuild(db());
        ASSERT_TRUE(FifoCosting::costItem(db(), A, feb, QDate(2024, 2, 29))) << c.what;
        EXPECT_NEAR(price(red), c.price, 1e-12) << c.what;
        EXPECT_NEAR(stockQty(A), c.stockQty, 1e-9) << c.what;
        EXPECT_NEAR(stockAmount(A), c.stockAmount, 1e-6) << c.what;
    }
}

// The stock at the end of the range counts: a receipt after it does not cover an issue in it.
TEST_F(IssueCostingTest, FifoLeavesAnItemWithNegativeStockAloneAndSaysWhy)
{
    addBill({1, jan(2), {{A, 1, 10}}});
    const qint64 issue = addBill({3, jan(5), {{A, 3, 99}}});
    addBill({1, QDate(2024, 2, 1), {{A, 10, 10}}});
    EXPECT_FALSE(FifoCosting::costItem(db(), A, kFrom, kTo));
    EXPECT_EQ(amount(issue), 99);
    EXPECT_FALSE(LastCostDate::read(db()).isValid());
    FifoRun run(db(), kFrom, kTo, {A});
    EXPECT_EQ(run.cost(A).text, QStringLiteral("截至2024-01-31的库存数量为 -2，小于零，单据T2（2024-01-05）出库的数量尚无入库补足。"
                                               "请先补录或修正入库、盘点单据，"
                                          "或把截止日期延至库存不再小于零之后，再从2024-01-01起核算。"));
}

// A line booked so far from what its units cost that the stock left would be worth less than
// nothing leaves the item as it was, named with the line to mend and the day to cost from; once
// it is mended, the run goes through.
TEST_F(IssueCostingTest, FifoPricesNothingBelowZero)
{
    struct Case {
        const char* what;
        QDate from;
        std::function<qint64()> history;   // the issue whose amount is checked
        QString reason;
        QString mend;                      // an update that corrects the books
        QDate mendedFrom;
        double mendedAmount;
    };
    const QString effect = QStringLiteral("使剩余库存的金额小于零");
    const QString mendLine = QStringLiteral("请修正该单据的单价后，再从2024-01-01起核算。");
    const QDate feb(2024, 2, 1);
    const QList<Case> cases = {
        {"a red receipt refunded above cost", kFrom, [&] {
             addBill({1, jan(2), {{A, 10, 10}}});
             addBill({1, jan(3), {{A, 10, 15}}});
             addBill({1, jan(4), {{A, -10, -30}}, 1, 0, 1});
             return addBill({3, jan(5), {{A, 10, 99}}});
         }, QStringLiteral("单据T3（2024-01-04）的金额与其货品的成本相差太大，") + effect + QStringLiteral("。") + mendLine,
         QStringLiteral("UPDATE icstockbillentry SET famount = -15 WHERE finterid = 3"), kFrom, 10},
        // A count loss in the range is written off at cost, whatever it was booked at; one before
        // the range that no run has costed is named as an issue would be. Costed from its day,
        // it takes 9 @ 1 and leaves 1 @ 1 for the issue.
        {"a count loss before the range booked far above cost", feb, [&] {
             addBill({1, jan(2), {{A, 10, 10}}});
             addBill({5, jan(10), {{A, -9, -90}}});
             return addBill({3, QDate(2024, 2, 5), {{A, 1, 99}}});
         }, QStringLiteral("盘亏单据T2（2024-01-10）尚未按先进先出法核算，其金额与成本相差太大，") + effect
                + QStringLiteral("。请从2024-01-10起核算。"),
         QString(), jan(10), 1},
        {"value left with no units that the next units cannot carry", kFrom, [&] {
             addBill({1, jan(2), {{A, 10, 20}}});
             addBill({1, jan(3), {{A, -10, -50}}, 1, 0, 1});
             addBill({1, jan(4), {{A, 10, 20}}});
             return addBill({3, jan(5), {{A, 5, 99}}});
         }, QStringLiteral("单据T2（2024-01-03）的金额与其货品的成本相差太大，") + effect + QStringLiteral("。") + mendLine,
         QStringLiteral("UPDATE icstockbillentry SET famount = -20 WHERE finterid = 2"), kFrom, 10},
        {"a receipt valued below nothing", kFrom, [&] {
             addBill({1, jan(2), {{A, 5, -10}}});
             return addBill({3, jan(3), {{A, 2, 99}}});
         }, QStringLiteral("单据T1（2024-01-02）的金额与其货品的成本相差太大，") + effect + QStringLiteral("。") + mendLine,
         QStringLiteral("UPDATE icstockbillentry SET famount = 10 WHERE finterid = 1"), kFrom, 4},
        {"a receipt valued below nothing settles what was owed", kFrom, [&] {
             const qint64 issue = addBill({3, jan(2), {{A, 5, 99}}});
             addBill({1, jan(3), {{A, 5, -10}}});
             return issue;
         }, QStringLiteral("单据T2（2024-01-03）的金额与其货品的成本相差太大，使出库单价小于零。") + mendLine,
         QStringLiteral("UPDATE icstockbillentry SET famount = 10 WHERE finterid = 2"), kFrom, 10},
        {"an outbound line before the range saved at its selling price", feb, [&] {
             addBill({1, jan(2), {{A, 10, 10}}});
             addBill({3, jan(10), {{A, 9, 90}}});
             return addBill({3, QDate(2024, 2, 5), {{A, 1, 99}}});
         }, QStringLiteral("出库单据T2（2024-01-10）尚未按先进先出法核算，其金额与成本相差太大，") + effect
                + QStringLiteral("。请从2024-01-10起核算。"),
         QString(), jan(10), 1},
    };
    for (const Case& c : cases) {
        clear();
        const qint64 issue = c.history();
        const QDate to = c.from.addMonths(1).addDays(-1);
        {
            FifoRun run(db(), c.from, to, {A});
            EXPECT_EQ(run.cost(A).text, c.reason) << c.what;
            run.finish();
        }
        EXPECT_EQ(amount(issue), 99) << c.what;
        if (!c.mend.isEmpty())
            db().execute(c.mend);
        ASSERT_TRUE(FifoCosting::costItem(db(), A, c.mendedFrom, to)) << c.what;
        EXPECT_NEAR(amount(issue), c.mendedAmount, 1e-9) << c.what;
    }
}

// Each priced item's current stock follows its lines at once, so that a run stopped between two
// commits leaves the stock in step with the bills; the last costing date waits for the end.
TEST_F(IssueCostingTest, FifoKeepsTheStockInStepAndMovesTheDateAtTheEnd)
{
    addInitial(A, 10, 20);
    addBill({1, jan(5), {{A, 10, 30}, {B, 4, 8}}});
    const qint64 issue = addBill({3, jan(10), {{A, 15, 1}, {B, 1, 5}}});
    StockRebuild::rebuild(db());
    const auto stock = [&] {
        return db().query(QStringLiteral("SELECT fitemid, fqty, famount FROM tblTimeStock ORDER BY fitemid")).rows();
    };
    const auto rebuilt = [&] {
        QVariantList params;
        return db().query(QStringLiteral("SELECT * FROM (%1) AS sums ORDER BY fitemid").arg(StockRebuild::sumsSql(params)), params).rows();
    };
    {
        FifoRun run(db(), kFrom, kTo, {A, B});
        EXPECT_EQ(run.cost(A).text, QString());
        EXPECT_EQ(stock(), rebuilt()) << "priced and not yet committed";
        EXPECT_NEAR(stockAmount(A), 20 + 30 - 35, 1e-6);
        EXPECT_FALSE(LastCostDate::read(db()).isValid());
    }
    EXPECT_EQ(amount(issue), 1) << "a run that did not finish keeps nothing of its batch";
    EXPECT_EQ(stock(), rebuilt());
    EXPECT_FALSE(LastCostDate::read(db()).isValid());
    {
        FifoRun run(db(), kFrom, kTo, {A, B});
        EXPECT_EQ(run.cost(A).text, QString());
        EXPECT_EQ(run.cost(B).text, QString());
        run.finish();
    }
    EXPECT_EQ(stock(), rebuilt());
    EXPECT_EQ(LastCostDate::read(db()), kTo);
}

// A receipt with no units is value added to the stock there is: the 5 goes with the 4 units
// that came in next, which the issue takes first.
TEST_F(IssueCostingTest, FifoSkipsEmptyReceiptsAndEmptyAmounts)
{
    addBill({1, jan(2), {{A, 0, 5}}});
    addBill({1, jan(3), {{A, 4, QVariant()}}});
    addBill({1, jan(4), {{A, 4, 8}}});
    const qint64 issue = addBill({3, jan(6), {{A, 6, 0}}});
    ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo));
    EXPECT_NEAR(amount(issue), 9, 1e-9) << "4 carrying the 5, then 2 of the newest at 2";
    EXPECT_NEAR(stockAmount(A), 4, 1e-9);
}

// An item that fails halfway keeps its lines as they were; the item before it stays priced.
TEST_F(IssueCostingTest, AFailingItemIsRolledBackAlone)
{
    addBill({1, jan(2), {{A, 10, 20}, {B, 10, 30}}});
    const qint64 issueA = addBill({3, jan(5), {{A, 2, 0}}});
    const qint64 firstB = addBill({3, jan(5), {{B, 1, 7}}});
    const qint64 secondB = addBill({3, jan(6), {{B, 1, 7}}});
    const testing_support::InjectedFault fault(db(), QStringLiteral("icstockbillentry"), QStringLiteral("UPDATE"),
                                               QStringLiteral("OLD.finterid = %1").arg(secondB));
    ASSERT_TRUE(FifoCosting::costItem(db(), A, kFrom, kTo));
    EXPECT_THROW(FifoCosting::costItem(db(), B, kFrom, kTo), db::DbError);
    EXPECT_EQ(price(issueA), 2);
    EXPECT_EQ(amount(firstB), 7);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// One run over several items reads them together and prices each as a run of its own would;
// an item that fails is rolled back alone and the run goes on.
TEST_F(IssueCostingTest, ARunOverSeveralItemsPricesEachAsAlone)
{
    addInitial(A, 10, 20);
    addBill({1, jan(5), {{A, 10, 30}, {B, 4, 8}}});
    const qint64 issueA = addBill({3, jan(10), {{A, 15, 0}, {B, 1, 5}}});
    const qint64 laterB = addBill({3, jan(11), {{B, 2, 9}}});
    addBill({1, jan(12), {{26, 3, 3}}});
    const testing_support::InjectedFault fault(db(), QStringLiteral("icstockbillentry"), QStringLiteral("UPDATE"),
                                               QStringLiteral("OLD.finterid = %1").arg(laterB));
    {
        FifoRun run(db(), kFrom, kTo, {A, B, 26});
        EXPECT_EQ(run.cost(A).text, QString());
        EXPECT_THROW(run.cost(B).text, db::DbError);
        EXPECT_EQ(run.cost(26).text, QString()) << "an item with nothing issued has nothing to price";
        run.finish();
    }
    EXPECT_FALSE(FifoRestart::read(db()).contains(B)) << "none of B's lines was written: B is as it was";
    EXPECT_NEAR(price(issueA), 2.333333333, 1e-12);
    EXPECT_EQ(number(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = ? AND fitemid = ?"), {issueA, B}), 5)
        << "B's first line stays as it was with its second";
    EXPECT_EQ(amount(laterB), 9);
    EXPECT_EQ(LastCostDate::read(db()), kTo);
    EXPECT_EQ(db().transactionDepth(), 0);
}

// A run on a server whose lines outgrow its cache writes them in the order they lie, a step at a
// time, each step a commit of its own. Between two steps the stock is in step with the lines, and
// every item of the run is recorded as to be costed again from the range's start, so that a run
// cut there leaves nothing a later run builds on; an item whose line the server refuses after
// some of its lines were written stays so recorded, one refused before any is as it was, and the
// others are priced. Worked by hand: A's layers are 10 at 2 and 10 at 3, so its issues of 5 cost
// 2, 2 and 3; B's one issue costs 2.
TEST_F(IssueCostingTest, AServerRunWritesStepByStepAndItsItemsStayToBeCostedAgainUntilTheLast)
{
    if (!db().isServer())
        GTEST_SKIP() << "a file's run writes its items in blocks";
    const auto stock = [&] {
        return db().query(QStringLiteral("SELECT fitemid, fqty, famount FROM tblTimeStock ORDER BY fitemid")).rows();
    };
    const auto rebuilt = [&] {
        QVariantList params;
        return db().query(QStringLiteral("SELECT * FROM (%1) AS sums ORDER BY fitemid").arg(StockRebuild::sumsSql(params)), params).rows();
    };
    const auto lineAmount = [&](qint64 bill, qint64 item) {
        return number(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = ? AND fitemid = ?"), {bill, item});
    };
    qint64 first = 0;
    qint64 second = 0;
    qint64 third = 0;
    const auto books = [&] {
        clear();
        addInitial(A, 10, 20);
        addBill({1, jan(3), {{B, 4, 8}}});
        addBill({1, jan(5), {{A, 10, 30}}});
        first = addBill({3, jan(10), {{A, 5, 0}}});
        second = addBill({3, jan(12), {{B, 1, 0}, {A, 5, 0}}});
        third = addBill({3, jan(15), {{A, 5, 0}}});
        StockRebuild::rebuild(db());
    };
    const auto runInSteps = [&](const FifoSteps::Progress& progress) {
        FifoRun run(db(), kFrom, kTo, {A, B});
        run.writeInSteps({-1, 1});   // a line a step
        EXPECT_EQ(run.cost(A).text, QString());
        EXPECT_EQ(run.cost(B).text, QString());
        run.finish(progress);
        return run.failures();
    };
    const FifoRestart::Span range{kFrom, kTo};

    books();
    int steps = 0;
    EXPECT_THROW(runInSteps([&](qsizetype done, qsizetype total) {
                     ++steps;
                     EXPECT_EQ(total, 4);
                     EXPECT_EQ(done, steps);
                     EXPECT_EQ(stock(), rebuilt()) << "after step " << steps;
                     EXPECT_EQ(FifoRestart::read(db()).value(A), range);
                     EXPECT_EQ(FifoRestart::read(db()).value(B), range);
                     if (steps == 2)
                         throw db::DbError(db::DbError::Kind::Disconnected, QStringLiteral("cut between two steps"));
                 }),
                 db::DbError);
    EXPECT_EQ(amount(first), 10) << "the first step is in";
    EXPECT_EQ(lineAmount(second, B), 2) << "and the second";
    EXPECT_EQ(lineAmount(second, A), 0) << "the third is not";
    EXPECT_EQ(stock(), rebuilt());
    EXPECT_EQ(FifoRestart::read(db()).value(A), range);
    EXPECT_FALSE(LastCostDate::read(db()).isValid());
    {
        FifoRun later(db(), jan(11), kTo, {A});
        EXPECT_EQ(later.cost(A).text, QStringLiteral("2024-01-01起的单据在以前的核算中未能核算。请从2024-01-01起核算。"));
    }
    EXPECT_TRUE(runInSteps({}).isEmpty()) << "run again from the range's start";
    EXPECT_EQ(amount(first), 10);
    EXPECT_EQ(lineAmount(second, A), 10);
    EXPECT_EQ(lineAmount(second, B), 2);
    EXPECT_EQ(amount(third), 15);
    EXPECT_NEAR(stockAmount(A), 20 + 30 - 35, 1e-9);
    EXPECT_NEAR(stockAmount(B), 6, 1e-9);
    EXPECT_TRUE(FifoRestart::read(db()).isEmpty());
    EXPECT_EQ(LastCostDate::read(db()), kTo);

    books();
    LastCostDate::write(db(), QDate());
    {
        const testing_support::InjectedFault fault(db(), QStringLiteral("icstockbillentry"), QStringLiteral("UPDATE"),
                                                   QStringLiteral("OLD.finterid = %1").arg(third));
        const QList<FifoSteps::Failure> failures = runInSteps({});
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.first().item, A);
    }
    EXPECT_EQ(amount(first), 10) << "A's lines before its refused one stay written";
    EXPECT_EQ(lineAmount(second, A), 10);
    EXPECT_EQ(amount(third), 0);
    EXPECT_EQ(stock(), rebuilt());
    EXPECT_EQ(FifoRestart::read(db()).value(A), range) << "to be costed again";
    EXPECT_FALSE(FifoRestart::read(db()).contains(B));
    EXPECT_EQ(LastCostDate::read(db()), kTo) << "B was priced";

    books();
    {
        const testing_support::InjectedFault fault(db(), QStringLiteral("icstockbillentry"), QStringLiteral("UPDATE"),
                                                   QStringLiteral("OLD.finterid = %1").arg(first));
        const QList<FifoSteps::Failure> failures = runInSteps({});
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.first().item, A);
    }
    EXPECT_EQ(amount(first), 0);
    EXPECT_EQ(lineAmount(second, A), 0) << "A's lines after its refused one are not written";
    EXPECT_EQ(lineAmount(second, B), 2);
    EXPECT_EQ(stock(), rebuilt());
    EXPECT_FALSE(FifoRestart::read(db()).contains(A)) << "none of A's lines was written: A is as it was";
}

// A step of a server's run ends as soon as another program waits for the writers' turn: a save
// begun while the run writes waits for one statement, not for the step's whole bound.
TEST_F(IssueCostingTest, AServerRunLetsAWaitingSaveInAfterTheStatementUnderWay)
{
    if (!db().isServer())
        GTEST_SKIP() << "a file's run writes its items in blocks";
    constexpr int issues = 3000;
    addBill({1, jan(2), {{A, issues, issues}}});
    for (int i = 0; i < issues; ++i)
        addBill({3, jan(3 + i % 28), {{A, 1, 0}}});
    const db::ConnectionPtr other = openAnother();
    ASSERT_TRUE(other);
    qint64 waitedMs = -1;
    QList<qsizetype> steps;
    {
        FifoRun run(db(), kFrom, kTo, {A});
        run.writeInSteps({60000, 1});   // a line a statement, and a step left to run a minute
        EXPECT_EQ(run.cost(A).text, QString());
        // The run's first step takes the turn at once; the save asks for it a little later.
        std::thread clerk([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QElapsedTimer clock;
            clock.start();
            db::Transaction save(*other);
            other->execute(QStringLiteral("DELETE FROM tblFifoRestart WHERE fitemid = 0"));   // takes the turn with it
            waitedMs = clock.elapsed();
            save.commit();
        });
        run.finish([&](qsizetype done, qsizetype) { steps << done; });
        clerk.join();
    }
    ASSERT_GE(steps.size(), 2) << "the step the save waited for ended before the last line";
    EXPECT_LT(steps.first(), issues);
    EXPECT_EQ(steps.last(), issues);
    EXPECT_GE(waitedMs, 0);
    EXPECT_LT(waitedMs, 2000) << "a save waits for one statement and the step's end, not the step's bound";
    EXPECT_NEAR(stockAmount(A), 0, 1e-6);
}

// A run over more items than it looks up one by one reads all the lines in one pass: it prices
// the items it was given as runs of their own would, and leaves the lines of any other item as
// they were.
TEST_F(IssueCostingTest, ARunOverManyItemsPricesThemAndNoOther)
{
    constexpr qint64 Other = 27;
    addInitial(A, 10, 20);
    addBill({1, jan(5), {{A, 10, 30}, {B, 4, 8}, {Other, 5, 10}}});
    const qint64 issue = addBill({3, jan(10), {{A, 15, 0}, {B, 1, 5}, {Other, 2, 9}}});
    QList<qint64> items{A, B};
    for (qint64 id = 1000; items.size() < 300; ++id)
        items << id;
    {
        FifoRun run(db(), kFrom, kTo, items);
        for (qint64 id : items)
            EXPECT_EQ(run.cost(id).text, QString()) << id;
        run.finish();
    }
    const auto line = [&](const char* column, qint64 item) {
        return number(QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ? AND fitemid = ?").arg(column), {issue, item});
    };
    EXPECT_NEAR(line("fPrice", A), 2.333333333, 1e-12);
    EXPECT_EQ(line("famount", A), 35) << "10 at 2 and 5 at 3";
    EXPECT_EQ(line("famount", B), 2);
    EXPECT_EQ(line("famount", Other), 9) << "an item not asked for keeps its booked amount";
}

// The items a run prices: issued, or counted short, in the range.
TEST_F(IssueCostingTest, FifoListsTheItemsIssuedOrCountedShortInTheRange)
{
    addBill({3, jan(5), {{B, 1, 0}, {A, 1, 0}}});
    addBill({3, jan(6), {{A, 1, 0}}});
    addBill({3, QDate(2024, 2, 1), {{26, 1, 0}}});
    addBill({3, jan(7), {{27, 1, 0}}, 0, 1});
    addBill({3, jan(8), {{999999, 1, 0}}});
    addBill({5, kFrom, {{999990, 2, 4}, {999992, -1, -2}}});
    addBill({5, kTo, {{999993, -1, -2}}});
    addBill({5, QDate(2023, 12, 31), {{999994, -1, -2}}});
    addBill({5, jan(9), {{999995, -1, -2}}, 0, 1});
    QList<qint64> ids;
    for (const FifoCosting::Item& item : FifoCosting::issuedItems(db(), kFrom, kTo))
        ids << item.id;
    EXPECT_EQ(ids, (QList<qint64>{999992, 999993, 999999, A, B})) << "an item without goods data keeps its own id";
}

TEST_F(IssueCostingTest, WeightedAverageOverTheRange)
{
    addInitial(A, 10, 100);
    addBill({1, jan(5), {{A, 10, 120}}});
    const qint64 before = addBill({3, QDate(2023, 12, 31), {{A, 4, 40}}});
    const qint64 onStart = addBill({3, jan(1), {{A, 5, 1}}});
    const qint64 red = addBill({3, jan(9), {{A, -2, -1}}, 1, 0, 1});
    addBill({1, QDate(2024, 2, 1), {{A, 100, 99999}}});
    addBill({1, jan(2), {{B, 0, QVariant()}}});
    const qint64 noQty = addBill({3, jan(3), {{B, 1, 7}}});
    addBill({1, jan(4), {{26, 0.001, 5}}});
    WeightedAverage::run(db(), kFrom, kTo, 2);
    EXPECT_DOUBLE_EQ(price(onStart), 180.0 / 16);
    EXPECT_DOUBLE_EQ(amount(onStart), 5 * 180.0 / 16);
    EXPECT_DOUBLE_EQ(amount(red), -2 * 180.0 / 16);
    EXPECT_DOUBLE_EQ(amount(before), 40) << "before the range";
    EXPECT_DOUBLE_EQ(amount(noQty), 7) << "no quantity to average over";
    EXPECT_EQ(LastCostDate::read(db()), kTo);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblTimeStock WHERE fitemid = ?"), {B}), 1) << "quantity -1 is kept";
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblTimeStock WHERE fitemid = 26")), 0) << "0.001 rounds to 0";
}

// Receipts of 0.1 and 0.2 and a count loss of 0.3 leave no stock: the sums are compared as the
// current stock rounds them, and the issue keeps the price it has.
TEST_F(IssueCostingTest, WeightedAverageLeavesThePriceWhenDecimalsCancelOut)
{
    for (const double lossAmount : {-3.0, -3.0000001}) {
        clear();
        addBill({1, jan(2), {{A, 0.1, 1}}});
        addBill({1, jan(3), {{A, 0.2, 2}}});
        addBill({5, jan(4), {{A, -0.3, lossAmount}}});
        const qint64 issue = addBill({3, jan(10), {{A, 1, 7}}});
        WeightedAverage::run(db(), kFrom, kTo, 2);
        EXPECT_EQ(price(issue), 7) << lossAmount;
        EXPECT_EQ(amount(issue), 7) << lossAmount;
    }
}

TEST_F(IssueCostingTest, WeightedAverageWithoutAStartPricesEveryIssueToTheEnd)
{
    addInitial(A, 10, 100);
    addBill({1, jan(5), {{A, 10, 120}}});
    const qint64 old = addBill({3, QDate(2023, 6, 1), {{A, 4, 0}}});
    WeightedAverage::run(db(), {}, kTo, 2);
    EXPECT_DOUBLE_EQ(price(old), 11);
    EXPECT_DOUBLE_EQ(stockQty(A), 16);
    EXPECT_DOUBLE_EQ(stockAmount(A), 220 - 44);
}

TEST_F(IssueCostingTest, AFailingWeightedAverageChangesNothing)
{
    addBill({1, jan(5), {{A, 10, 120}}});
    const qint64 issue = addBill({3, jan(6), {{A, 1, 5}}});
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblTimeStock"), QStringLiteral("INSERT"));
    EXPECT_THROW(WeightedAverage::run(db(), kFrom, kTo, 2), db::DbError);
    EXPECT_EQ(amount(issue), 5);
    EXPECT_FALSE(LastCostDate::read(db()).isValid());
}

// Opening 180 @ 40, a count loss of 175 booked at 27,240.50, receipts of 116 @ 142.84 and
// 85 @ 31.18: 206 units worth 7,200 - 27,240.50 + 16,569.44 + 2,650.30 = -820.76. The issue keeps
// its price, and the run names the count loss, whose 155.66 a unit pulls the average down most.
TEST_F(IssueCostingTest, WeightedAverageLeavesAnAverageBelowZeroAndNamesTheLine)
{
    addInitial(A, 180, 7200);
    const qint64 loss = addBill({5, jan(5), {{A, -175, -27240.50}}});
    addBill({1, jan(6), {{A, 116, 116 * 142.84}}});
    addBill({1, jan(7), {{A, 85, 85 * 31.18}}});
    const qint64 issue = addBill({3, jan(20), {{A, 10, 500}}});
    addBill({1, jan(2), {{B, 10, 30}}});
    const qint64 issueB = addBill({3, jan(3), {{B, 2, 0}}});
    const QList<WeightedAverage::Unpriced> unpriced = WeightedAverage::run(db(), kFrom, kTo, 2).unpriced;
    ASSERT_EQ(unpriced.size(), 1);
    const WeightedAverage::Unpriced& named = unpriced.first();
    EXPECT_EQ(named.id, A);
    EXPECT_TRUE(named.hasStock());
    EXPECT_NEAR(named.qty, 206, 1e-9);
    EXPECT_NEAR(named.amount, -820.76, 1e-6);
    EXPECT_EQ(named.billNo, QStringLiteral("T%1").arg(loss));
    EXPECT_EQ(named.billDate, jan(5));
    EXPECT_EQ(amount(issue), 500);
    EXPECT_DOUBLE_EQ(price(issueB), 3);
}

// Opening plus receipts of no more than zero units is no stock to average over: the lines keep
// their prices and the run names the items. February of A opens at 10 - 15 = -5 units and
// takes in 4; B was never received; C has 3 to average.
TEST_F(IssueCostingTest, WeightedAverageNamesTheItemsWithNoStockToAverage)
{
    const QDate feb(2024, 2, 1);
    const QDate febEnd(2024, 2, 29);
    addBill({1, jan(3), {{A, 10, 100}, {26, 3, 30}}});
    addBill({3, jan(20), {{A, 15, 0}}});
    addBill({1, feb, {{A, 4, 40}}});
    const qint64 issueA = addBill({3, QDate(2024, 2, 10), {{A, 2, 14}}});
    const qint64 issueB = addBill({3, QDate(2024, 2, 11), {{B, 1, 5}}});
    const qint64 issueC = addBill({3, febEnd, {{26, 1, 0}}});
    const QList<WeightedAverage::Unpriced> unpriced = WeightedAverage::run(db(), feb, febEnd, 2).unpriced;
    QList<std::pair<qint64, double>> named;
    for (const WeightedAverage::Unpriced& u : unpriced)
        named.emplace_back(u.id, u.qty);
    EXPECT_EQ(named, (QList<std::pair<qint64, double>>{{A, -1}, {B, 0}}));
    EXPECT_EQ(amount(issueA), 14);
    EXPECT_EQ(amount(issueB), 5);
    EXPECT_DOUBLE_EQ(amount(issueC), 10);
    EXPECT_EQ(LastCostDate::read(db()), febEnd) << "the run itself went through";
}
