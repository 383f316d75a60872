#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/StockRebuild.h"
#include "tests/common/StockBooksFixture.h"

#include <QRandomGenerator>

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

    // Every outbound line's amount, by bill and line.
    QList<QVariantList> issueAmounts()
    {
        return db().query(QStringLiteral("SELECT e.finterid, e.fentryid, e.fitemid, e.famount FROM icstockbillentry AS e "
                                         "JOIN icstockbill AS h ON h.finterid = e.finterid WHERE h.ftrantype = 3 "
                                         "ORDER BY e.finterid, e.fentryid"))
            .rows();
    }
    void forgetIssueAmounts() { db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = 0, fPrice = 0 WHERE finterid IN "
                                                            "(SELECT finterid FROM icstockbill WHERE ftrantype = 3)")); }
};

// Worked by hand; each line is checked after costing the months one by one, and again after one
// run over them all.
TEST_F(FifoHistoryTest, HandWorkedHistories)
{
    struct Expect {
        qint64 bill;
        double amount;
    };
    struct Case {
        const char* what;
        int lastMonth;
        std::function<QList<Expect>()> history;
        double stockQty;
        double stockAmount;
    };
    const QList<Case> cases = {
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
             addBill({5, day(1, 20), {{A, -2, -2}}});
             const qint64 jan = addBill({3, day(1, 25), {{A, 3, 0}}});
             addBill({5, day(2, 2), {{A, 3, 9}}});
             // The loss takes 2 of the opening 4, January's issue the other 2 @ 1 and 1 @ 2, and
             // February's the 5 @ 2 left of the receipt; the gain's 3 @ 3 stay.
             return {{jan, 4}, {addBill({3, day(2, 10), {{A, 5, 0}}}), 10}};
         }, 3, 9},
        {"an issue before its receipt is costed at the receipt's price", 1, [&]() -> QList<Expect> {
             const qint64 early = addBill({3, day(1, 2), {{A, 4, 0}}});
             addBill({1, day(1, 8), {{A, 10, 30}}});
             return {{early, 12}, {addBill({3, day(1, 9), {{A, 6, 0}}}), 18}};
         }, 0, 0},
    };
    for (const Case& c : cases) {
        clear();
        const QList<Expect> expected = c.history();
        costMonths(A, 1, c.lastMonth);
        for (const Expect& e : expected)
            EXPECT_NEAR(amount(e.bill), e.amount, 1e-6) << c.what << ", month by month, bill " << e.bill;
        EXPECT_NEAR(stockQty(A), c.stockQty, 1e-9) << c.what;
        EXPECT_NEAR(stockAmount(A), c.stockAmount, 1e-6) << c.what;

        forgetIssueAmounts();
        ASSERT_TRUE(FifoCosting::costItem(db(), A, day(1, 1), monthEnd(c.lastMonth))) << c.what;
        for (const Expect& e : expected)
            EXPECT_NEAR(amount(e.bill), e.amount, 1e-6) << c.what << ", one run, bill " << e.bill;
        EXPECT_NEAR(stockAmount(A), c.stockAmount, 1e-6) << c.what;
    }
}

// A year of mixed movements for a few items, never below zero at a month's end: costing the
// months one by one gives every line what one run over the year gives it, and an item with no
// units left has no value left.
TEST_F(FifoHistoryTest, MonthByMonthEqualsOneRun)
{
    QRandomGenerator random(20241214);
    const QList<qint64> items{24, 25, 26, 27};
    for (qint64 item : items) {
        double held = 0;
        double issuedSinceReturn = 0;
        addInitial(item, 5, 5 * 1.75);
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
                        addBill({1, day(m, d), {{item, -out, -out * price}}, 1, 0, 1});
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
    const QList<QVariantList> monthly = issueAmounts();
    for (qint64 item : items) {
        EXPECT_NEAR(stockQty(item), 0, 1e-9) << item;
        EXPECT_NEAR(stockAmount(item), 0, 1e-6) << "item " << item << " has value but no units";
    }

    forgetIssueAmounts();
    for (qint64 item : items)
        ASSERT_TRUE(FifoCosting::costItem(db(), item, day(1, 1), monthEnd(12)));
    const QList<QVariantList> once = issueAmounts();
    ASSERT_EQ(monthly.size(), once.size());
    int differ = 0;
    for (int i = 0; i < once.size(); ++i) {
        if (std::abs(monthly.at(i).at(3).toDouble() - once.at(i).at(3).toDouble()) > 1e-6) {
            ++differ;
            ADD_FAILURE() << "bill " << once.at(i).at(0).toLongLong() << " line " << once.at(i).at(1).toInt() << ": "
                          << monthly.at(i).at(3).toDouble() << " month by month, " << once.at(i).at(3).toDouble() << " in one run";
        }
        if (differ > 5)
            break;
    }
    EXPECT_GT(once.size(), 100) << "the history is long enough to mean something";
}
