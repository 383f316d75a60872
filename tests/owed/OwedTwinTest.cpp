// The same seeded random work on money owed done on a server set, as a clerk through the set's
// functions, and on a file twin through the program's SQL: every step must come out the same
// (done, or refused in the same words) and leave the same rows in the tables money owed keeps.
#include "common/owed/CreditCheck.h"
#include "common/owed/OwedOpenings.h"
#include "common/owed/PaymentStore.h"
#include "common/stockbooks/PeriodClose.h"
#include "modules/owed/SettlementPlan.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"
#include "tests/support/BookTwins.h"

#include <functional>
#include <random>

using namespace owed;

namespace {

const QStringList kOwedTables{QStringLiteral("tblpayment"), QStringLiteral("tblpaymententry"), QStringLiteral("tblowedbal"),
                              QStringLiteral("tblcreditlimit"), QStringLiteral("tblmaxbillno"), QStringLiteral("icstockbill")};

class OwedTwinTest : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set and its file twin";
        twins = std::make_unique<testing_support::BookTwins>(db(), folder(), true, kOwedTables);
        prepare(twin());
        // The file's work is written by the operator the server knows.
        Session s = session();
        s.gLoginUserId = QString::number(testing_support::ClerkOperator::kId);
        publishSession(s);
    }

    db::Connection& twin() { return *twins->sets().at(1); }

    // `step` done on the server as the clerk and on the twin: what each came to.
    void onBoth(const char* what, const std::function<void(db::Connection&)>& step)
    {
        const auto outcome = [&](db::Connection& c) {
            try {
                step(c);
                return QStringLiteral("done");
            } catch (const db::DbError& e) {
                return e.message().remove(QStringLiteral("服务器拒绝了这项操作："));
            }
        };
        const QString server = outcome(work());
        const QString file = outcome(twin());
        ASSERT_EQ(server, file) << what;
        const QStringList differences = twins->differences();
        ASSERT_TRUE(differences.isEmpty()) << what << ": " << differences.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<testing_support::BookTwins> twins;
};

// A seeded walk: openings and limits, sales checked, red and changed, receipts and payments
// filled by F8 or typed (some past what is open, of the wrong sign, below a cent), changed,
// checked, unchecked and deleted, and the month closed (its carried balances compared) and
// reopened at a later step.
TEST_F(OwedTwinTest, ASeededWalkOverMoneyOwedLeavesTheServerAndTheFileAlike)
{
    std::mt19937 random(97);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QList<qint64> customers{C1, C2, C3};
    const QList<qint64> suppliers{S1, S2};
    const QList<double> figures{-300.00, -25.50, 0, 0.004, 45.00, 120.10, 800.00, 2500.00};
    QList<qint64> payments;
    QList<qint64> sales;
    bool closed = false;
    int closings = 0;
    for (int n = 0; n < 120; ++n) {
        const std::string what = "step " + std::to_string(n);
        const Side side = pick(3) == 0 ? Side::Payable : Side::Receivable;
        const qint64 party = side == Side::Receivable ? customers.at(pick(3)) : suppliers.at(pick(2));
        const QDate day(2025, 1, 1 + pick(28));
        switch (pick(10)) {
        case 0: {
            const double opening = figures.at(pick(figures.size()));
            onBoth(what.c_str(), [&](db::Connection& c) { OwedOpenings::save(c, side, {{party, {}, {}, opening, {}}}); });
            break;
        }
        case 1: {
            const double limit = std::abs(figures.at(pick(figures.size())));
            const qint64 customer = customers.at(pick(3));
            onBoth(what.c_str(), [&](db::Connection& c) { CreditCheck::saveLimits(c, {{customer, {}, {}, limit}}); });
            break;
        }
        case 2: {
            // A sale or purchase, red now and then, checked or left for a later step.
            const Bill bill{side == Side::Receivable ? 4 : 1, day, party, {double(10 + pick(500)) + 0.25 * pick(4)}, pick(3) == 0 ? 0 : 1,
                            0, pick(5) == 0};
            const qint64 id = addBill(bill);
            ASSERT_EQ(addBill(bill, &twin()), id);
            sales << id;
            onBoth(what.c_str(), [](db::Connection&) {});
            break;
        }
        case 3: {
            // An unchecked sale changed, or checked, in both sets as the bill windows would.
            if (sales.isEmpty())
                break;
            const qint64 id = sales.at(pick(sales.size()));
            const double amount = double(5 + pick(300));
            const bool check = pick(2) == 0;
            if (db().scalar(QStringLiteral("SELECT fstatus FROM icstockbill WHERE finterid = ?"), {id}).toInt() != 0)
                break;
            for (db::Connection* c : twins->sets()) {
                if (check)
                    c->execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE finterid = ?"), {id});
                else
                    c->execute(QStringLiteral("UPDATE icstockbillentry SET famount = ?, famountTax = CASE WHEN famountTax IS NULL THEN NULL "
                                              "ELSE ? END WHERE finterid = ?"),
                               {amount, amount, id});
            }
            onBoth(what.c_str(), [](db::Connection&) {});
            break;
        }
        case 4:
        case 5: {
            // A payment F8 fills, or with one row typed as it comes.
            const double amount = std::abs(figures.at(pick(figures.size())));
            const QList<PaymentStore::OpenBill> items = PaymentStore::openBills(work(), side, party);
            PaymentStore::Payment p{0, paymentKind(side), {}, day, party, amount, 1 + pick(4), {}, 0, 0, 0, {}};
            if (pick(3) > 0) {
                const QList<double> shares = settlementplan::fillInOrder(items, amount);
                for (int i = 0; i < items.size(); ++i)
                    if (shares.at(i) != 0)
                        p.rows << PaymentStore::Settlement{items.at(i).billId, shares.at(i)};
            } else if (!items.isEmpty()) {
                p.rows << PaymentStore::Settlement{items.at(pick(items.size())).billId, figures.at(pick(figures.size()))};
            }
            qint64 saved = 0;
            onBoth(what.c_str(), [&](db::Connection& c) { saved = PaymentStore::save(c, p).id; });
            if (saved != 0)
                payments << saved;
            break;
        }
        case 6:
        case 7: {
            if (payments.isEmpty())
                break;
            const qint64 id = payments.at(pick(payments.size()));
            const bool check = pick(2) == 0;
            onBoth(what.c_str(), [&](db::Connection& c) { PaymentStore::check(c, id, check); });
            break;
        }
        case 8: {
            // A payment changed to another amount, filled again; or deleted.
            if (payments.isEmpty())
                break;
            const qint64 id = payments.at(pick(payments.size()));
            const std::optional<PaymentStore::Payment> stored = PaymentStore::load(work(), id);
            if (!stored)
                break;
            if (pick(2) == 0) {
                onBoth(what.c_str(), [&](db::Connection& c) { PaymentStore::remove(c, id); });
                break;
            }
            PaymentStore::Payment p = *stored;
            p.amount = std::abs(figures.at(pick(figures.size())));
            const QList<PaymentStore::OpenBill> items = PaymentStore::openBills(work(), sideOfPaymentKind(p.kind), p.partnerId, id);
            const QList<double> shares = settlementplan::fillInOrder(items, p.amount);
            p.rows.clear();
            for (int i = 0; i < items.size(); ++i)
                if (shares.at(i) != 0)
                    p.rows << PaymentStore::Settlement{items.at(i).billId, shares.at(i)};
            onBoth(what.c_str(), [&](db::Connection& c) { PaymentStore::save(c, p); });
            break;
        }
        case 9: {
            // The month closed, its balances carried and compared; reopened at a later step, so
            // that the steps between meet a closed month on both.
            // Before a close every bill and payment of the month is checked, as a bookkeeper would.
            if (!closed && pick(2) == 0) {
                for (db::Connection* c : twins->sets())
                    c->execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1, fchecker = 1 WHERE fstatus = 0"));
                for (const qint64 id : std::as_const(payments))
                    onBoth(what.c_str(), [&](db::Connection& c) { PaymentStore::check(c, id, true); });
            }
            bool done = false;
            onBoth(what.c_str(), [&](db::Connection& c) {
                const QString refused =
                    closed ? PeriodClose::reopen(c, {2025, 2}, {2025, 1}) : PeriodClose::close(c, {2025, 1}, Warehouse);
                if (!refused.isEmpty())
                    throw db::DbError(refused);
                done = true;
            });
            if (done) {
                closed = !closed;
                closings += closed ? 1 : 0;
            }
            break;
        }
        }
    }
    EXPECT_GT(payments.size(), 10);
    EXPECT_GE(closings, 3);
}


// A receipt whose money on account another receipt takes is refused its uncheck in the same
// words on both, and unchecked on both once that receipt is gone; money a receipt not checked
// left is no money on account to take, on either.
TEST_F(OwedTwinTest, MoneyOnAccountIsCheckedReceiptsMoneyAlikeOnBoth)
{
    const Bill bill{4, QDate(2025, 1, 10), C3, {100.00}};
    const qint64 sale = addBill(bill);
    ASSERT_EQ(addBill(bill, &twin()), sale);
    const auto receipt = [&](int day, double amount, const QList<PaymentStore::Settlement>& rows) {
        return PaymentStore::Payment{0, ReceiptKind, {}, QDate(2025, 1, day), C3, amount, 1, {}, 0, 0, 0, rows};
    };
    qint64 r1 = 0;
    qint64 r2 = 0;
    onBoth("R1", [&](db::Connection& c) {
        r1 = PaymentStore::save(c, receipt(20, 150.00, {})).id;
        PaymentStore::check(c, r1, true);
    });
    onBoth("R2", [&](db::Connection& c) {
        r2 = PaymentStore::save(c, receipt(25, 10.00, {{sale, 100.00}, {PaymentStore::OnAccountItem, -100.00}})).id;
        PaymentStore::check(c, r2, true);
    });
    const auto statusOfR1 = [&] { return work().scalar(QStringLiteral("SELECT fstatus FROM tblPayment WHERE finterid = ?"), {r1}).toInt(); };
    onBoth("R1 unchecked under R2", [&](db::Connection& c) { PaymentStore::check(c, r1, false); });
    EXPECT_EQ(statusOfR1(), 1);
    onBoth("R2 unchecked", [&](db::Connection& c) { PaymentStore::check(c, r2, false); });
    onBoth("R1 unchecked under R2 unchecked", [&](db::Connection& c) { PaymentStore::check(c, r1, false); });
    EXPECT_EQ(statusOfR1(), 1);
    onBoth("R2 deleted", [&](db::Connection& c) { PaymentStore::remove(c, r2); });
    onBoth("R1 unchecked", [&](db::Connection& c) { PaymentStore::check(c, r1, false); });
    EXPECT_EQ(statusOfR1(), 0);
    onBoth("R3 taking R1's money", [&](db::Connection& c) {
        PaymentStore::save(c, receipt(26, 10.00, {{sale, 100.00}, {PaymentStore::OnAccountItem, -100.00}}));
    });
    EXPECT_EQ(work().scalar(QStringLiteral("SELECT count(*) FROM tblPayment")).toInt(), 1);
}

} // namespace
