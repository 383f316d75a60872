#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/StockRebuild.h"
#include "tests/common/StockBooksFixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr qint64 A = 24;

QDate day(int month, int d) { return QDate(2024, month, d); }
QDate monthEnd(int month) { return QDate(2024, month, 1).addMonths(1).addDays(-1); }

} // namespace

// First-in-first-out over whole histories: red receipts, returns and counts in date order, and
// the same figures whether the months are costed one by one or in one run.
class FifoHistoryTest : public StockBooksFixture {
protected:
    double amount(qint64 bill) { return number(QStringLiteral("SELECT famount FROM icstockbillentry WHERE finterid = ?"), {bill}); }

    void costMonths(qint64 item, int first, int last)
    {
        for (int m = first; m <= last; ++m)
            ASSERT_TRUE(FifoCosting::costItem(db(), item, day(m, 1), monthEnd(m))) << "month " << m;
    }

    // Every outbound and count-loss line's amount, by bill and line: the lines a run prices.
    QList<QVariantList> costedAmounts()
    {
        return db().query(QStringLiteral("SELECT e.finterid, e.fentryid, e.fitemid, e.famount, e.fqty FROM icstockbillentry AS e "
                                         "JOIN icstockbill AS h ON h.finterid = e.finterid WHERE %1 "
                                         "ORDER BY e.finterid, e.fentryid").arg(costedLines()))
            .rows();
    }
    // One run over the range for the item: the reason it was refused, empty when priced.
    QString costRange(qint64 item, QDate from, QDate to)
    {
        FifoRun run(db(), from, to, {item});
        const FifoRun::Outcome outcome = run.cost(item);
        run.finish();
        return outcome.kind == FifoRun::Outcome::Refused ? outcome.text : QString();
    }

    void forgetCostedAmounts()
    {
        db().execute(QStringLiteral("UPDATE icstockbillentry AS e SET famount = 0, fPrice = 0 FROM icstockbill AS h "
                                    "WHERE h.finterid = e.finterid AND %1").arg(costedLines()));
    }
    static QString costedLines() { return QStringLiteral("(h.ftrantype = 3 OR (h.ftrantype = 5 AND e.fqty < 0))"); }

    // A line's amount, and its unit price where the case works it out.
    struct Expect {
        qint64 bill;
        double amount;
        std::optional<double> price = std::nullopt;
    };
    // A history of item A worked by hand, the lines it checks and the stock it ends with.
    struct History {
        const char* what;
        int lastMonth;
        std::function<QList<Expect>()> history;
        double stockQty;
        double stockAmount;
    };

    // Each history is costed month by month up to its last month, then again in one run over
    // them all after the priced amounts are forgotten; both give the figures worked by hand.
    void checkHistories(const QList<History>& histories)
    {
        for (const History& c : histories) {
            clear();
            const QList<Expect> expected = c.history();
            costMonths(A, 1, c.lastMonth);
            expectLines(expected, QStringLiteral("%1, month by month").arg(QLatin1String(c.what)));
            EXPECT_NEAR(stockQty(A), c.stockQty, 1e-9) << c.what;
            EXPECT_NEAR(stockAmount(A), c.stockAmount, 1e-6) << c.what;

            forgetCostedAmounts();
            ASSERT_TRUE(FifoCosting::costItem(db(), A, day(1, 1), monthEnd(c.lastMonth))) << c.what;
            expectLines(expected, QStringLiteral("%1, one run").arg(QLatin1String(c.what)));
            EXPECT_NEAR(stockAmount(A), c.stockAmount, 1e-6) << c.what;
        }
    }

    void expectLines(const QList<Expect>& expected, const QString& what)
    {
        for (const Expect& e : expected) {
            EXPECT_NEAR(amount(e.bill), e.amount, 1e-6) << what.toStdString() << ", bill " << e.bill;
            if (e.price)
                EXPECT_NEAR(number(QStringLiteral("SELECT fPrice FROM icstockbillentry WHERE finterid = ?"), {e.bill}), *e.price, 1e-12)
                    << what.toStdString() << ", bill " << e.bill;
        }
    }
};

// Worked by hand; each line is checked after costing the months one by one, and again after one
// run over them all.
TEST_F(FifoHistoryTest, HandWorkedHistories)
{
    checkHistories({
        {"goods sent back to the supplier leave before the issue draws", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             addBill({1, day(1, 2), {{A, -5, -10}}, 1, 0, 1});
             addBill({1, day(1, 3), {{A, 10, 30}}});
             return {{addBill({3, day(1, 10), {{A, 10, 0}}}), 25}};
         }, 5, 15},
        {"a return comes back at what its goods cost, and goes out first again", 3, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 issue = addBill({3, day(1, 2), {{A, 10, 0}}});
             addBill({1, day(1, 3), {{A, 10, 50}}});
             const qint64 back = addBill({3, day(2, 1), {{A, -4, 0}}, 1, 0, 1});
             return {{issue, 20}, {back, -8}, {addBill({3, day(3, 1), {{A, 14, 0}}}), 58}};
         }, 0, 0},
        {"a later return changes no issue before it", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 6, 12}}});
             addBill({1, day(1, 2), {{A, 10, 30}}});
             const qint64 first = addBill({3, day(1, 3), {{A, 5, 0}}});
             const qint64 second = addBill({3, day(1, 4), {{A, 5, 0}}});
             // Back come the second issue's 4 @ 3 and 1 @ 2, then 3 @ 2 of the first.
             return {{first, 10}, {second, 14}, {addBill({3, day(2, 1), {{A, -8, 0}}, 1, 0, 1}), -20}};
         }, 14, 38},
        {"a return bigger than the last issue reaches the one before", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 5}}});
             addBill({1, day(1, 2), {{A, 5, 10}}});
             addBill({1, day(1, 3), {{A, 5, 15}}});
             const qint64 first = addBill({3, day(1, 4), {{A, 6, 0}}});
             const qint64 second = addBill({3, day(1, 5), {{A, 6, 0}}});
             // 4 @ 2 and 2 @ 3 of the second, then 1 @ 2 of the first.
             return {{first, 7}, {second, 14}, {addBill({3, day(1, 6), {{A, -7, 0}}, 1, 0, 1}), -16}};
         }, 10, 25},
        {"a count loss and a gain between the months", 2, [&]() -> QList<Expect> {
             addInitial(A, 4, 4);
             addBill({1, day(1, 5), {{A, 6, 12}}});
             const qint64 loss = addBill({5, day(1, 20), {{A, -2, -2}}});
             const qint64 jan = addBill({3, day(1, 25), {{A, 3, 0}}});
             const qint64 gain = addBill({5, day(2, 2), {{A, 3, 9}}});
             // The loss takes 2 of the opening 4, January's issue the other 2 @ 1 and 1 @ 2, and
             // February's the 5 @ 2 left of the receipt; the gain's 3 @ 3 stay.
             return {{loss, -2, 1}, {jan, 4}, {gain, 9}, {addBill({3, day(2, 10), {{A, 5, 0}}}), 10}};
         }, 3, 9},
        {"an issue before its receipt is costed at the receipt's price", 1, [&]() -> QList<Expect> {
             const qint64 early = addBill({3, day(1, 2), {{A, 4, 0}}});
             addBill({1, day(1, 8), {{A, 10, 30}}});
             return {{early, 12}, {addBill({3, day(1, 9), {{A, 6, 0}}}), 18}};
         }, 0, 0},
        {"units issued before they came in cost what they cost when they came", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             const qint64 first = addBill({3, day(1, 10), {{A, 8, 0}}});
             addBill({1, day(1, 15), {{A, 10, 30}}});
             // 5 @ 2 and 3 @ 3, then 7 @ 3.
             return {{first, 19}, {addBill({3, day(1, 20), {{A, 7, 0}}}), 21}};
         }, 0, 0},
        {"an issue entered before that day's receipt", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 issue = addBill({3, day(1, 5), {{A, 12, 0}}});
             addBill({1, day(1, 5), {{A, 10, 30}}});
             return {{issue, 26}};
         }, 8, 24},
        {"cheap units that settle what is owed are not priced at the dear layer before", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 50}}});
             const qint64 first = addBill({3, day(1, 2), {{A, 8, 0}}});
             addBill({1, day(1, 3), {{A, 10, 10}}});
             return {{first, 53}, {addBill({3, day(1, 4), {{A, 7, 0}}}), 7}};
         }, 0, 0},
        {"owed units settled by two receipts", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 2, 2}}});
             const qint64 first = addBill({3, day(1, 2), {{A, 5, 0}}});
             addBill({1, day(1, 3), {{A, 1, 4}}});
             addBill({1, day(1, 4), {{A, 10, 50}}});
             // 2 @ 1, then 1 @ 4 and 2 @ 5; 8 @ 5 stay.
             return {{first, 16}};
         }, 8, 40},
        {"owed units partly returned before the receipt that settles the rest", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             const qint64 issue = addBill({3, day(1, 2), {{A, 8, 0}}});
             const qint64 back = addBill({3, day(1, 3), {{A, -2, 0}}, 1, 0, 1});
             addBill({1, day(1, 4), {{A, 10, 30}}});
             // Two of the 3 owed come back and are owed no more; the third is settled at 3,
             // which is what all three cost.
             return {{issue, 19}, {back, -6}};
         }, 9, 27},
        {"owed units all returned cost the last price paid before them", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             const qint64 issue = addBill({3, day(1, 2), {{A, 8, 0}}});
             const qint64 back = addBill({3, day(1, 3), {{A, -3, 0}}, 1, 0, 1});
             addBill({1, day(2, 1), {{A, 10, 30}}});
             return {{issue, 16}, {back, -6}};
         }, 10, 30},
        {"a count gain settles what is owed at its amount", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             const qint64 issue = addBill({3, day(1, 2), {{A, 8, 0}}});
             addBill({5, day(1, 3), {{A, 3, 7.5}}});
             return {{issue, 17.5}};
         }, 0, 0},
        {"a return before any receipt comes back at the first receipt's price", 2, [&]() -> QList<Expect> {
             const qint64 back = addBill({3, day(1, 5), {{A, -4, 0}}, 1, 0, 1});
             addBill({1, day(2, 1), {{A, 10, 30}}});
             return {{back, -12}, {addBill({3, day(2, 10), {{A, 14, 0}}}), 42}};
         }, 0, 0},
        {"an issue and its return before any receipt", 2, [&]() -> QList<Expect> {
             const qint64 issue = addBill({3, day(1, 3), {{A, 5, 0}}});
             const qint64 back = addBill({3, day(1, 8), {{A, -5, 0}}, 1, 0, 1});
             addBill({1, day(2, 1), {{A, 10, 30}}});
             return {{issue, 15}, {back, -15}};
         }, 10, 30},
        // Booked lines keep their amounts: goods sent back for a few cents more or less than they
        // cost, taking the last units, leave the cents for the next units, month by month as in
        // one run.
        {"goods sent back above cost leave cents for the next units", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 jan = addBill({3, day(1, 10), {{A, 5, 0}}});
             addBill({1, day(1, 31), {{A, -5, -10.10}}, 1, 0, 1});
             addBill({1, day(2, 1), {{A, 10, 30}}});
             // The 10 received carry 29.90.
             return {{jan, 10}, {addBill({3, day(2, 10), {{A, 5, 0}}}), 14.95}};
         }, 5, 14.95},
        {"goods sent back below cost leave cents for the next units", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 jan = addBill({3, day(1, 10), {{A, 5, 0}}});
             addBill({1, day(1, 31), {{A, -5, -9.90}}, 1, 0, 1});
             addBill({1, day(2, 1), {{A, 10, 30}}});
             return {{jan, 10}, {addBill({3, day(2, 10), {{A, 5, 0}}}), 15.05}};
         }, 5, 15.05},
        {"cents left with no units while units are owed", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 first = addBill({3, day(1, 5), {{A, 12, 0}}});
             addBill({1, day(1, 8), {{A, -3, -9.03}}, 1, 0, 1});
             addBill({1, day(1, 10), {{A, 5, 15}}});
             const qint64 second = addBill({3, day(1, 15), {{A, 4, 0}}});
             addBill({1, day(1, 20), {{A, 10, 30}}});
             // 10 @ 2 and 2 owed, settled at 3; the goods sent back owe 3 more, settled at 9 for
             // the 9.03 refunded; the 4 owed next are settled at 3, and the 3 cents go with the 6
             // left.
             return {{first, 26}, {second, 12}, {addBill({3, day(2, 5), {{A, 6, 0}}}), 17.97}};
         }, 0, 0},
    });
}

// A count loss is written off at what its units cost, oldest first, as an issue is; units it
// takes before they come in cost what the units that settle them cost. What the clerk booked it
// at changes nothing. A count gain stays at its booked amount and is a layer like a receipt.
// Some histories stay at zero or more, as an account set that allows no stock below zero keeps
// them; the others go below zero.
TEST_F(FifoHistoryTest, ACountLossCostsWhatItsUnitsCost)
{
    checkHistories({
        {"a loss booked above cost that takes all the stock (never below zero)", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 100, 1000}}});
             const qint64 loss = addBill({5, day(1, 10), {{A, -100, -1200}}});
             addBill({1, day(1, 20), {{A, 7, 70}}});
             return {{loss, -1000, 10}, {addBill({3, day(1, 25), {{A, 5, 0}}}), 50, 10}};
         }, 2, 20},
        {"the same with 100 more in before the issue (never below zero)", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 100, 1000}}});
             const qint64 loss = addBill({5, day(1, 10), {{A, -100, -1200}}});
             addBill({1, day(1, 20), {{A, 7, 70}}});
             addBill({1, day(1, 22), {{A, 100, 1000}}});
             return {{loss, -1000, 10}, {addBill({3, day(1, 25), {{A, 5, 0}}}), 50}};
         }, 102, 1020},
        {"the same with the issue before the next units (below zero)", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 100, 1000}}});
             const qint64 loss = addBill({5, day(1, 10), {{A, -100, -1200}}});
             const qint64 issue = addBill({3, day(1, 15), {{A, 5, 0}}});
             addBill({1, day(1, 20), {{A, 7, 70}}});
             return {{loss, -1000, 10}, {issue, 50}};
         }, 2, 20},
        {"a loss while units are owed (below zero)", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 10, 20}}});
             const qint64 first = addBill({3, day(1, 5), {{A, 12, 0}}});
             const qint64 loss = addBill({5, day(1, 8), {{A, -3, -10.77}}});
             addBill({1, day(1, 10), {{A, 4, 12}}});
             addBill({1, day(1, 20), {{A, 10, 32}}});
             // The issue takes 10 @ 2 and owes 2, the loss owes 3. The 4 @ 3 settle the issue's 2
             // and 2 of the loss's; the first of the 10 @ 3.20 settles the loss's last: the loss
             // costs 9.20, 3.066666667 a unit. The issue of 6 takes 6 of the 9 left @ 3.20.
             return {{first, 26}, {loss, -9.2, 3.066666667}, {addBill({3, day(1, 25), {{A, 6, 0}}}), 19.2}};
         }, 3, 9.6},
        {"a loss with no stock at all (below zero)", 1, [&]() -> QList<Expect> {
             const qint64 loss = addBill({5, day(1, 5), {{A, -3, -30}}});
             addBill({1, day(1, 10), {{A, 5, 20}}});
             return {{loss, -12, 4}, {addBill({3, day(1, 15), {{A, 1, 0}}}), 4}};
         }, 1, 4},
        {"a loss across two layers (never below zero)", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 10, 20}}});
             addBill({1, day(1, 3), {{A, 10, 30}}});
             // 10 @ 2 and 5 @ 3.
             const qint64 loss = addBill({5, day(1, 10), {{A, -15, -40}}});
             return {{loss, -35, 2.333333333}, {addBill({3, day(1, 20), {{A, 5, 0}}}), 15}};
         }, 0, 0},
        {"the same with the loss in January and the issue in February", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 10, 20}}});
             addBill({1, day(1, 3), {{A, 10, 30}}});
             const qint64 loss = addBill({5, day(1, 31), {{A, -15, -40}}});
             return {{loss, -35, 2.333333333}, {addBill({3, day(2, 5), {{A, 5, 0}}}), 15}};
         }, 0, 0},
        {"a return brings back what the issue took, not what the loss after it took", 2, [&]() -> QList<Expect> {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             addBill({1, day(1, 2), {{A, 10, 30}}});
             const qint64 issue = addBill({3, day(1, 3), {{A, 5, 0}}});
             const qint64 loss = addBill({5, day(1, 4), {{A, -4, -14}}});
             const qint64 back = addBill({3, day(2, 1), {{A, -3, 0}}, 1, 0, 1});
             // The issue takes the 5 @ 2, the loss 4 @ 3; 3 @ 2 come back and go out first
             // again, with 1 @ 3. The 5 left are @ 3.
             return {{issue, 10}, {loss, -12, 3}, {back, -6, 2}, {addBill({3, day(2, 2), {{A, 4, 0}}}), 9}};
         }, 5, 15},
        {"a gain booked above cost is a layer at its amount", 1, [&]() -> QList<Expect> {
             addBill({1, day(1, 2), {{A, 10, 100}}});
             const qint64 gain = addBill({5, day(1, 5), {{A, 5, 60}}});
             return {{gain, 60, 12}, {addBill({3, day(1, 10), {{A, 12, 0}}}), 124}};
         }, 3, 36},
    });
}

// A loss in a month that is refused for stock owed keeps what it was booked at, like the issues
// of that month, until a run from the day named prices it as one run would.
TEST_F(FifoHistoryTest, ALossInAMonthHeldBackKeepsItsBookedAmountUntilPriced)
{
    addBill({1, day(1, 1), {{A, 5, 10}}});
    const qint64 jan = addBill({3, day(1, 20), {{A, 8, 40}}});
    addBill({1, day(2, 5), {{A, 10, 30}}});
    const qint64 loss = addBill({5, day(2, 12), {{A, -2, -7}}});
    EXPECT_FALSE(costRange(A, day(1, 1), monthEnd(1)).isEmpty());
    EXPECT_EQ(costRange(A, day(2, 1), monthEnd(2)), QStringLiteral("2024-01-01起的单据在以前的核算中未能核算。请从2024-01-01起核算。"));
    EXPECT_EQ(amount(loss), -7);
    EXPECT_EQ(costRange(A, day(1, 1), monthEnd(2)), QString());
    // 5 @ 2 and 3 owed, settled at 3; the loss takes 2 @ 3 of the 7 left.
    EXPECT_NEAR(amount(jan), 19, 1e-6);
    EXPECT_NEAR(amount(loss), -6, 1e-6);
    EXPECT_NEAR(stockQty(A), 5, 1e-9);
    EXPECT_NEAR(stockAmount(A), 15, 1e-6);
}

// January ends with 3 units owed, which only February's receipt tells the cost of: January is
// refused, and so is every month after it, even March, which starts with no stock owed, until a
// run from January's start has priced the item. The issues were saved at selling prices.
TEST_F(FifoHistoryTest, AMonthEndingWithStockOwedHoldsBackTheMonthsAfter)
{
    addBill({1, day(1, 1), {{A, 5, 10}}});
    const qint64 jan = addBill({3, day(1, 20), {{A, 8, 40}}});
    addBill({1, day(2, 5), {{A, 10, 30}}});
    const qint64 feb = addBill({3, day(2, 10), {{A, 7, 70}}});
    addBill({1, day(3, 1), {{A, 4, 16}}});
    const qint64 mar = addBill({3, day(3, 10), {{A, 2, 30}}});

    EXPECT_EQ(costRange(A, day(1, 1), monthEnd(1)),
              QStringLiteral("截至2024-01-31的库存数量为 -3，小于零，单据T2（2024-01-20）出库的数量尚无入库补足。请先补录或修正入库、盘点单据，"
                             "或把截止日期延至库存不再小于零之后，再从2024-01-01起核算。"));
    const QString heldBack = QStringLiteral("2024-01-01起的单据在以前的核算中未能核算。请从2024-01-01起核算。");
    EXPECT_EQ(costRange(A, day(2, 1), monthEnd(2)), heldBack);
    EXPECT_EQ(costRange(A, day(3, 1), monthEnd(3)), heldBack);
    EXPECT_EQ(amount(jan), 40);
    EXPECT_EQ(amount(feb), 70);
    EXPECT_EQ(amount(mar), 30);
    EXPECT_FALSE(LastCostDate::read(db()).isValid());

    // January's first half alone leaves the rest of January to price before February.
    EXPECT_EQ(costRange(A, day(1, 1), day(1, 15)), QString());
    EXPECT_TRUE(costRange(A, day(2, 1), monthEnd(2)).startsWith(QStringLiteral("2024-01-16起的单据")));

    EXPECT_EQ(costRange(A, day(1, 16), monthEnd(2)), QString());
    EXPECT_NEAR(amount(jan), 19, 1e-6);
    EXPECT_NEAR(amount(feb), 21, 1e-6);
    EXPECT_EQ(costRange(A, day(3, 1), monthEnd(3)), QString());
    EXPECT_NEAR(amount(mar), 8, 1e-6);
    EXPECT_NEAR(stockQty(A), 2, 1e-9);
    EXPECT_NEAR(stockAmount(A), 8, 1e-6);
}

// A refused run keeps on record what it left unpriced, its own range and what refusals before it
// left, and a run clears only what it priced: catching up on January and February does not let
// April build on March, which no run has priced.
TEST_F(FifoHistoryTest, ACatchUpRunClearsOnlyWhatItPriced)
{
    addBill({1, day(1, 1), {{A, 5, 10}}});
    const qint64 jan = addBill({3, day(1, 20), {{A, 8, 80}}});
    addBill({1, day(2, 5), {{A, 10, 30}}});
    const qint64 feb = addBill({3, day(2, 10), {{A, 2, 20}}});
    const qint64 mar = addBill({3, day(3, 10), {{A, 3, 30}}});
    const qint64 apr = addBill({3, day(4, 10), {{A, 2, 20}}});
    const auto heldBack = [](const char* from) {
        return QStringLiteral("%1起的单据在以前的核算中未能核算。请从%1起核算。").arg(QLatin1String(from));
    };

    EXPECT_TRUE(costRange(A, day(1, 1), monthEnd(1)).startsWith(QStringLiteral("截至2024-01-31的库存数量为 -3")));
    EXPECT_EQ(costRange(A, day(2, 1), monthEnd(2)), heldBack("2024-01-01"));
    EXPECT_EQ(costRange(A, day(3, 1), monthEnd(3)), heldBack("2024-01-01"));
    EXPECT_EQ(costRange(A, day(1, 1), monthEnd(2)), QString());
    EXPECT_NEAR(amount(jan), 19, 1e-6);
    EXPECT_NEAR(amount(feb), 6, 1e-6);
    EXPECT_EQ(costRange(A, day(4, 1), monthEnd(4)), heldBack("2024-03-01"));
    EXPECT_EQ(amount(mar), 30);
    EXPECT_EQ(amount(apr), 20);
    EXPECT_EQ(costRange(A, day(3, 1), monthEnd(4)), QString());
    EXPECT_NEAR(amount(mar), 9, 1e-6);
    EXPECT_NEAR(amount(apr), 6, 1e-6);
    EXPECT_EQ(costRange(A, day(5, 1), monthEnd(5)), QString()) << "nothing is left unpriced";
}

// A range that ends below zero names the bill whose units are owed: the last outbound line that
// took the stock below zero since it last stood at zero or more, else the last line that did.
TEST_F(FifoHistoryTest, StockOwedAtTheEndNamesTheBillThatOwesIt)
{
    struct Case {
        const char* what;
        std::function<void()> history;
        QString owing;
    };
    const QList<Case> cases = {
        {"the last of several issues", [&] {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             addBill({3, day(1, 2), {{A, 3, 0}}});
             addBill({3, day(1, 3), {{A, 4, 0}}});
             addBill({3, day(1, 4), {{A, 1, 0}}});
             addBill({1, day(1, 5), {{A, 1, 2}}});
         }, QStringLiteral("-2，小于零，单据T4（2024-01-04）出库的数量尚无入库补足")},
        {"goods sent back after an issue that was made good", [&] {
             addBill({3, day(1, 2), {{A, 4, 0}}});
             addBill({1, day(1, 3), {{A, 10, 20}}});
             addBill({1, day(1, 4), {{A, -8, -16}}, 1, 0, 1});
         }, QStringLiteral("-2，小于零，单据T3（2024-01-04）减少的数量尚无入库补足")},
    };
    for (const Case& c : cases) {
        clear();
        c.history();
        const QString reason = costRange(A, day(1, 1), monthEnd(1));
        EXPECT_TRUE(reason.startsWith(QStringLiteral("截至2024-01-31的库存数量为 ") + c.owing)) << c.what << ": " << reason.toStdString();
    }
}

// The run says what it left for the next units, and names the line that left it; the month that
// brings the units has nothing to say. The last 5 @ 2 go back to the supplier for 10.10: the
// 0.10 more goes with the 10 received in February, 5 of which are left at 14.95.
TEST_F(FifoHistoryTest, ValueLeftWithNoUnitsIsANoteNotARefusal)
{
    addBill({1, day(1, 1), {{A, 10, 20}}});
    addBill({3, day(1, 10), {{A, 5, 0}}});
    addBill({1, day(1, 31), {{A, -5, -10.10}}, 1, 0, 1});
    addBill({1, day(2, 1), {{A, 10, 30}}});
    addBill({3, day(2, 10), {{A, 5, 0}}});
    const auto outcome = [&](QDate from, QDate to) {
        FifoRun run(db(), from, to, {A});
        const FifoRun::Outcome result = run.cost(A);
        run.finish();
        return result;
    };
    const FifoRun::Outcome january = outcome(day(1, 1), monthEnd(1));
    EXPECT_EQ(january.kind, FifoRun::Outcome::Noted);
    EXPECT_EQ(january.lines, 1);
    EXPECT_EQ(january.text, QStringLiteral("截至2024-01-31库存数量为零，金额为 -0.10，是单据T3（2024-01-31）的金额与其货品的成本之差，"
                                           "将计入以后入库的货品。"));
    const FifoRun::Outcome february = outcome(day(2, 1), monthEnd(2));
    EXPECT_EQ(february.kind, FifoRun::Outcome::Priced);
    EXPECT_EQ(february.text, QString());
    EXPECT_NEAR(stockQty(A), 5, 1e-9);
    EXPECT_NEAR(stockAmount(A), 14.95, 1e-9);
    EXPECT_EQ(LastCostDate::read(db()), monthEnd(2));
}

// With no run refused before, a range that starts with stock owed names the last day that
// started with none, and a run from there gives the figures of a run from the first bill.
TEST_F(FifoHistoryTest, ARangeStartingWithStockOwedNamesTheDayToCostFrom)
{
    struct Case {
        const char* what;
        std::function<void()> january;
        QDate costFrom;
        double owed;
    };
    const QList<Case> cases = {
        {"owed from one issue", [&] {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             addBill({1, day(1, 12), {{A, 1, 2}}});
             addBill({3, day(1, 20), {{A, 9, 0}}});
         }, day(1, 20), -3},
        {"owed over several days", [&] {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             addBill({3, day(1, 18), {{A, 7, 0}}});
             addBill({1, day(1, 19), {{A, 1, 3}}});
             addBill({3, day(1, 22), {{A, 2, 0}}});
         }, day(1, 18), -3},
        {"owed the same day that started with stock", [&] {
             addBill({1, day(1, 1), {{A, 5, 10}}});
             addBill({3, day(1, 18), {{A, 4, 0}}});
             addBill({1, day(1, 18), {{A, 3, 9}}});
             addBill({3, day(1, 18), {{A, 7, 0}}});
         }, day(1, 18), -3},
    };
    for (const Case& c : cases) {
        clear();
        c.january();
        addBill({1, day(2, 5), {{A, 10, 30}}});
        addBill({3, day(2, 10), {{A, 7, 0}}});
        EXPECT_EQ(costRange(A, day(2, 1), monthEnd(2)),
                  QStringLiteral("2024-02-01之前的库存数量为 %1，小于零，所缺的数量要由以后的入库补足。请从%2起核算。")
                      .arg(c.owed)
                      .arg(c.costFrom.toString(Qt::ISODate)))
            << c.what;
        ASSERT_EQ(costRange(A, c.costFrom, monthEnd(2)), QString()) << c.what;
        const QList<QVariantList> fromThere = costedAmounts();
        forgetCostedAmounts();
        ASSERT_EQ(costRange(A, day(1, 1), monthEnd(2)), QString()) << c.what;
        EXPECT_EQ(costedAmounts(), fromThere) << c.what;
    }
}

// A year of mixed movements for a few items, never below zero at a month's end: costing the
// months one by one gives every line, count losses included, what one run over the year gives
// it to the cent, and an item with no units left has no value left. Goods sent back are booked
// at the lowest price paid so far, never above what they cost, so the books stay sound; count
// losses are booked at any price, since a run writes them off at cost.
TEST_F(FifoHistoryTest, MonthByMonthEqualsOneRun)
{
    QRandomGenerator random(20241214);
    const QList<qint64> items{24, 25, 26, 27};
    for (qint64 item : items) {
        double held = 0;
        double issuedSinceReturn = 0;
        double lowest = 1.75;
        addInitial(item, 5, 5 * lowest);
        held = 5;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 28; d += 1 + int(random.bounded(6))) {
                const double qty = 1 + random.bounded(20);
                const double price = 1 + random.bounded(900) / 100.0;
                switch (random.bounded(7)) {
                case 0:
                case 1:
                    addBill({1, day(m, d), {{item, qty, qty * price}}});
                    held += qty;
                    lowest = std::min(lowest, price);
                    break;
                case 2:
                case 3:
                    if (held >= qty) {
                        addBill({3, day(m, d), {{item, qty, 0}}});
                        held -= qty;
                        issuedSinceReturn += qty;
                    }
                    break;
                case 4:   // a return larger than the last issue now and then
                    if (issuedSinceReturn > 0) {
                        const double back = std::min(qty, issuedSinceReturn + 3);
                        addBill({3, day(m, d), {{item, -back, 0}}, 1, 0, 1});
                        held += back;
                        issuedSinceReturn = 0;
                    }
                    break;
                case 5:
                    if (held >= 2) {
                        const double out = std::min(qty, held / 2);
                        addBill({1, day(m, d), {{item, -out, -out * lowest}}, 1, 0, 1});
                        held -= out;
                    }
                    break;
                default:
                    addBill({5, day(m, d), {{item, held >= 1 ? -1.0 : 2.5, held >= 1 ? -price : 2.5 * price}}});
                    held += held >= 1 ? -1 : 2.5;
                }
            }
        }
        // The last month takes everything that is left.
        if (held > 0)
            addBill({3, day(12, 31), {{item, held, 0}}});
    }
    for (qint64 item : items)
        costMonths(item, 1, 12);
    const QList<QVariantList> monthly = costedAmounts();
    for (qint64 item : items) {
        EXPECT_NEAR(stockQty(item), 0, 1e-9) << item;
        EXPECT_NEAR(stockAmount(item), 0, 0.005) << "item " << item << " has value but no units";
    }

    forgetCostedAmounts();
    for (qint64 item : items)
        ASSERT_TRUE(FifoCosting::costItem(db(), item, day(1, 1), monthEnd(12)));
    const QList<QVariantList> once = costedAmounts();
    ASSERT_EQ(monthly.size(), once.size());
    int differ = 0;
    for (int i = 0; i < once.size(); ++i) {
        // Prices are written to 9 decimals, and a month's run starts from the amounts written
        // before it, so the two orders may part in the millionths; the books keep cents.
        if (std::abs(monthly.at(i).at(3).toDouble() - once.at(i).at(3).toDouble()) > 0.005) {
            ++differ;
            ADD_FAILURE() << "bill " << once.at(i).at(0).toLongLong() << " line " << once.at(i).at(1).toInt() << ": "
                          << monthly.at(i).at(3).toDouble() << " month by month, " << once.at(i).at(3).toDouble() << " in one run";
        }
        if (differ > 5)
            break;
    }
    EXPECT_GT(once.size(), 100) << "the history is long enough to mean something";
}

// A year in which goods are often issued before they come in. Costing the months one by one
// prices an item as one run over the year does until the first month it refuses, and refuses it
// in every month after; a run from the day that refusal names then gives the figures of one run.
// No line is priced below zero, and an item with no units left has no value left.
TEST_F(FifoHistoryTest, MonthByMonthWithStockOwedGivesOneRunsFiguresOrRefuses)
{
    QRandomGenerator random(20261214);
    const QList<qint64> items{24, 25, 26, 27, 28, 29};
    for (qint64 item : items) {
        double held = 0;
        double lastPrice = 2;
        double issuedSinceReturn = 0;
        if (item % 2 == 0) {
            addInitial(item, 4, 4 * 1.5);
            held = 4;
        }
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 28; d += 2 + int(random.bounded(8))) {
                const double qty = 1 + random.bounded(12);
                switch (random.bounded(8)) {
                case 0:
                case 1:
                    lastPrice = 1 + random.bounded(900) / 100.0;
                    addBill({1, day(m, d), {{item, qty, qty * lastPrice}}});
                    held += qty;
                    break;
                case 2:
                case 3:
                case 4:
                    addBill({3, day(m, d), {{item, qty, qty * 9.99}}});   // saved at a selling price
                    held -= qty;
                    issuedSinceReturn += qty;
                    break;
                case 5:
                    if (issuedSinceReturn > 0) {
                        const double back = std::min(qty, issuedSinceReturn);
                        addBill({3, day(m, d), {{item, -back, -back * 9.99}}, 1, 0, 1});
                        held += back;
                        issuedSinceReturn = 0;
                    }
                    break;
                case 6: {   // counted over or short, booked at the last price paid
                    const double counted = d % 2 == 0 ? 1.5 : -1.5;
                    addBill({5, day(m, d), {{item, counted, counted * lastPrice}}});
                    held += counted;
                    break;
                }
                default:
                    if (held >= 2) {
                        addBill({1, day(m, d), {{item, -1, -lastPrice}}, 1, 0, 1});
                        held -= 1;
                    }
                }
            }
        }
        if (held < 0)
            addBill({1, day(12, 31), {{item, -held, -held * 3}}});
    }

    QHash<qint64, int> firstRefused;
    QHash<qint64, QString> lastReason;
    for (int m = 1; m <= 12; ++m) {
        for (qint64 item : items) {
            const QString reason = costRange(item, day(m, 1), monthEnd(m));
            if (!reason.isEmpty()) {
                if (!firstRefused.contains(item))
                    firstRefused.insert(item, m);
                lastReason.insert(item, reason);
            } else {
                EXPECT_FALSE(firstRefused.contains(item)) << "item " << item << " priced in month " << m << " after a refusal";
            }
        }
    }
    EXPECT_GE(firstRefused.size(), 3) << "the history goes below zero at a month's end often enough to mean something";
    const QRegularExpression namedDay(QStringLiteral("从(\\d{4}-\\d{2}-\\d{2})起"));
    QHash<qint64, bool> followed;
    for (auto it = lastReason.cbegin(); it != lastReason.cend(); ++it) {
        const QRegularExpressionMatch match = namedDay.match(it.value());
        ASSERT_TRUE(match.hasMatch()) << it.value().toStdString();
        followed.insert(it.key(), costRange(it.key(), QDate::fromString(match.captured(1), Qt::ISODate), monthEnd(12)).isEmpty());
    }
    const QList<QVariantList> monthly = costedAmounts();

    forgetCostedAmounts();
    QHash<qint64, bool> once;
    for (qint64 item : items)
        once.insert(item, costRange(item, day(1, 1), monthEnd(12)).isEmpty());
    const QList<QVariantList> oneRun = costedAmounts();
    ASSERT_EQ(monthly.size(), oneRun.size());
    EXPECT_GT(oneRun.size(), 100) << "the history is long enough to mean something";
    int differ = 0;
    for (int i = 0; i < oneRun.size() && differ <= 5; ++i) {
        const qint64 item = oneRun.at(i).at(2).toLongLong();
        if (!once.value(item))
            continue;
        const double month = monthly.at(i).at(3).toDouble();
        const double whole = oneRun.at(i).at(3).toDouble();
        if (std::abs(month - whole) > 1e-6) {
            ++differ;
            ADD_FAILURE() << "item " << item << " bill " << oneRun.at(i).at(0).toLongLong() << ": " << month
                          << " month by month, " << whole << " in one run";
        }
        EXPECT_GE(whole / oneRun.at(i).at(4).toDouble(), 0) << "item " << item << " bill " << oneRun.at(i).at(0).toLongLong();
    }
    for (qint64 item : items) {
        if (!once.value(item))
            continue;
        EXPECT_TRUE(followed.value(item, true)) << "item " << item;
        // Lines are written to the cent while this history books counts to a tenth of one, so an
        // item with no units keeps what that rounding leaves: a few cents at most.
        if (std::abs(stockQty(item)) < 1e-9)
            EXPECT_NEAR(stockAmount(item), 0, 0.05) << "item " << item << " has value but no units";
    }
}

// Red receipts booked a few cents off what their units cost, often taking the last units there
// are, and count losses booked off cost too, with stock never below zero and with goods issued
// before they come in: every month is priced, the cents that goods sent back leave with no units
// go with the next units, the losses are written off at cost, and costing the months one by one
// gives every line what one run over the year gives it.
TEST_F(FifoHistoryTest, CentsLeftWithNoUnitsGiveOneRunsFiguresMonthByMonth)
{
    for (const bool belowZero : {false, true}) {
        clear();
        QRandomGenerator random(belowZero ? 45 : 46);
        const QList<qint64> items{24, 25, 26, 27};
        for (qint64 item : items) {
            double held = 0;
            double price = 2;
            bool onePrice = true;   // every unit held came in at `price`
            for (int m = 1; m <= 12; ++m) {
                for (int d = 1; d < 28; d += 1 + int(random.bounded(4))) {
                    const double qty = 1 + random.bounded(10);
                    // Off cost by up to two tenths of a percent, either way.
                    const double off = 1 + (int(random.bounded(5)) - 2) / 1000.0;
                    switch (random.bounded(6)) {
                    case 0:
                    case 1:
                        price = 1 + random.bounded(900) / 100.0;
                        addBill({1, day(m, d), {{item, qty, qty * price}}});
                        onePrice = held <= 0;
                        held += qty;
                        break;
                    case 2:
                    case 3: {
                        const double out = belowZero ? qty : std::min(qty, held);
                        if (out > 0) {
                            addBill({3, day(m, d), {{item, out, 0}}});
                            held -= out;
                        }
                        break;
                    }
                    case 4:   // the last units sent back
                        if (held > 0 && onePrice) {
                            addBill({1, day(m, d), {{item, -held, -held * price * off}}, 1, 0, 1});
                            held = 0;
                        }
                        break;
                    default:   // some units sent back, or counted short, at what they were bought at, give or take
                        if (held >= 1 && onePrice) {
                            const double out = std::min(held, qty);
                            addBill({d % 2 == 0 ? 5 : 1, day(m, d), {{item, -out, -out * price * off}}, 1, 0, d % 2});
                            held -= out;
                        }
                    }
                }
                if (held < 0) {   // what is owed comes in by the month's end
                    addBill({1, day(m, 28), {{item, -held, -held * price}}});
                    held = 0;
                    onePrice = true;
                }
                if (held > 0 && onePrice && random.bounded(2) == 0) {   // the month ends with the rest sent back
                    const double off = random.bounded(2) == 0 ? 1.002 : 0.998;
                    addBill({1, day(m, 28), {{item, -held, -held * price * off}}, 1, 0, 1});
                    held = 0;
                }
            }
        }
        int noted = 0;
        for (int m = 1; m <= 12; ++m) {
            for (qint64 item : items) {
                FifoRun run(db(), day(m, 1), monthEnd(m), {item});
                const FifoRun::Outcome outcome = run.cost(item);
                run.finish();
                ASSERT_NE(outcome.kind, FifoRun::Outcome::Refused) << "month " << m << ": " << outcome.text.toStdString();
                noted += outcome.kind == FifoRun::Outcome::Noted;
            }
        }
        EXPECT_GT(noted, 3) << "months often end with cents and no units";
        const QList<QVariantList> monthly = costedAmounts();
        forgetCostedAmounts();
        for (qint64 item : items)
            ASSERT_TRUE(FifoCosting::costItem(db(), item, day(1, 1), monthEnd(12)));
        const QList<QVariantList> once = costedAmounts();
        ASSERT_EQ(monthly.size(), once.size());
        EXPECT_GT(once.size(), 100);
        int differ = 0;
        for (int i = 0; i < once.size() && differ <= 5; ++i) {
            const double month = monthly.at(i).at(3).toDouble();
            const double whole = once.at(i).at(3).toDouble();
            if (std::abs(month - whole) > 1e-6) {
                ++differ;
                ADD_FAILURE() << (belowZero ? "below zero" : "never below zero") << ", bill " << once.at(i).at(0).toLongLong()
                              << ": " << month << " month by month, " << whole << " in one run";
            }
            EXPECT_GE(whole / once.at(i).at(4).toDouble(), 0) << "bill " << once.at(i).at(0).toLongLong();
        }
    }
}
