// Returns, openings paid ahead and money left on account are credits: the receipt window offers
// what the statement says is owed, F8 takes the credits against the bills, and the ageing keeps
// unapplied credits out of the age bands. A month worked by hand, on a file set and on a server
// set as a clerk through the set's functions.
#include "common/owed/OwedOpenings.h"
#include "common/owed/OwedReports.h"
#include "common/owed/PaymentStore.h"
#include "modules/owed/SettlementPlan.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"

using namespace owed;

namespace {

QDate jan(int day)
{
    return QDate(2025, 1, day);
}

struct Open {
    qint64 item;
    double open;
};

// The hand-worked month. The openings stand for 2024-12-31.
//
//   甲商店 (C1): opening 500.00; sale B1 01-05 189.00; red sale B2 01-12 -25.00.
//   乙超市 (C2): opening -200.00, paid ahead; sale B3 01-08 150.00.
//
//   R1 01-15 C1 400.00, F8: the return's 25.00 is taken first, then 425.00 of the opening:
//      rows opening 425.00, B2 -25.00; on account 0.00. Left open: opening 75.00, B1 189.00 =
//      264.00, which is 500 + 189 - 25 - 400.
//   R2 01-20 C1 300.00, F8: opening 75.00, B1 189.00; 36.00 stays on account. C1 owes -36.00.
//   R3 01-22 C2 10.00, F8: the opening's credit takes B3 whole (-150.00, 150.00) and the 10.00
//      stays on account. C2 owes -200 + 150 - 10 = -60.00: opening -50.00 and 10.00 on account.
//   B4 01-25 C1 46.00; R4 01-26 C1 10.00, F8: the 36.00 on account and the 10.00 settle B4.
class OwedCreditsTest : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        OwedOpenings::save(work(), Side::Receivable, {{C1, {}, {}, 500.00, {}}, {C2, {}, {}, -200.00, QStringLiteral("预付")}});
        b1 = addBill({4, jan(5), C1, {189.00}});
        b2 = addBill({4, jan(12), C1, {25.00}, 1, 0, true});
        b3 = addBill({4, jan(8), C2, {150.00}});
    }

    QList<Open> openOf(qint64 partner)
    {
        QList<Open> items;
        for (const PaymentStore::OpenBill& b : PaymentStore::openBills(work(), Side::Receivable, partner))
            if (b.open != 0)
                items << Open{b.billId, b.open};
        return items;
    }

    // A receipt F8 fills as the window does, saved and checked; the rows it set.
    PaymentStore::Payment f8(const QDate& date, qint64 partner, double amount)
    {
        const QList<PaymentStore::OpenBill> items = PaymentStore::openBills(work(), Side::Receivable, partner);
        const QList<double> shares = settlementplan::fillInOrder(items, amount);
        PaymentStore::Payment p{0, ReceiptKind, {}, date, partner, amount, 1, {}, 0, 0, 0, {}};
        for (int i = 0; i < items.size(); ++i)
            if (shares.at(i) != 0)
                p.rows << PaymentStore::Settlement{items.at(i).billId, shares.at(i)};
        p.id = PaymentStore::save(work(), p).id;
        PaymentStore::check(work(), p.id, true);
        return p;
    }

    static void expectOpen(const QList<Open>& got, const QList<Open>& expected)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i).item, expected.at(i).item) << i;
            EXPECT_DOUBLE_EQ(got.at(i).open, expected.at(i).open) << i;
        }
    }

    static void expectRows(const PaymentStore::Payment& p, const QList<PaymentStore::Settlement>& expected, double onAccount)
    {
        ASSERT_EQ(p.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(p.rows.at(i).billId, expected.at(i).billId) << i;
            EXPECT_DOUBLE_EQ(p.rows.at(i).amount, expected.at(i).amount) << i;
        }
        EXPECT_DOUBLE_EQ(settlementplan::onAccount(p), onAccount);
    }

    double balanceOf(qint64 partner, const QDate& to)
    {
        return OwedReports::statement(work(), Side::Receivable, partner, jan(1), to).closing;
    }

    qint64 b1 = 0, b2 = 0, b3 = 0;
};

TEST_F(OwedCreditsTest, TheReceiptOffersWhatTheStatementSaysIsOwedCreditsIncluded)
{
    constexpr qint64 Opening = PaymentStore::OpeningItem;
    constexpr qint64 OnAccount = PaymentStore::OnAccountItem;
    expectOpen(openOf(C1), {{Opening, 500.00}, {b1, 189.00}, {b2, -25.00}});
    expectOpen(openOf(C2), {{Opening, -200.00}, {b3, 150.00}});

    const PaymentStore::Payment r1 = f8(jan(15), C1, 400.00);
    expectRows(r1, {{Opening, 425.00}, {b2, -25.00}}, 0);
    expectOpen(openOf(C1), {{Opening, 75.00}, {b1, 189.00}});
    EXPECT_DOUBLE_EQ(balanceOf(C1, jan(15)), 264.00);

    const PaymentStore::Payment r2 = f8(jan(20), C1, 300.00);
    expectRows(r2, {{Opening, 75.00}, {b1, 189.00}}, 36.00);
    expectOpen(openOf(C1), {{OnAccount, -36.00}});
    EXPECT_DOUBLE_EQ(balanceOf(C1, jan(20)), -36.00);

    // Before C2 pays, its opening paid ahead is money on account, not a figure of an age.
    const OwedReports::Ageing before = OwedReports::ageing(work(), Side::Receivable, jan(21));
    ASSERT_EQ(before.rows.size(), 2);
    EXPECT_EQ(before.rows.at(1).bands, (QList<double>{150.00, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(before.rows.at(1).onAccount, -200.00);
    EXPECT_DOUBLE_EQ(before.rows.at(1).balance, -50.00);

    const PaymentStore::Payment r3 = f8(jan(22), C2, 10.00);
    expectRows(r3, {{Opening, -150.00}, {b3, 150.00}}, 10.00);
    expectOpen(openOf(C2), {{Opening, -50.00}, {OnAccount, -10.00}});
    EXPECT_DOUBLE_EQ(balanceOf(C2, jan(31)), -60.00);

    // The month's reports on the 22nd's books: C1 500 + 164 - 700 = -36, C2 -200 + 150 - 10 = -60.
    const QList<OwedReports::SummaryRow> summary = OwedReports::summary(work(), Side::Receivable, jan(1), jan(31));
    ASSERT_EQ(summary.size(), 2);
    EXPECT_DOUBLE_EQ(summary.at(0).opening, 500.00);
    EXPECT_DOUBLE_EQ(summary.at(0).increase, 164.00);
    EXPECT_DOUBLE_EQ(summary.at(0).decrease, 700.00);
    EXPECT_DOUBLE_EQ(summary.at(0).closing, -36.00);
    EXPECT_DOUBLE_EQ(summary.at(1).opening, -200.00);
    EXPECT_DOUBLE_EQ(summary.at(1).increase, 150.00);
    EXPECT_DOUBLE_EQ(summary.at(1).decrease, 10.00);
    EXPECT_DOUBLE_EQ(summary.at(1).closing, -60.00);
    const OwedReports::Ageing aged = OwedReports::ageing(work(), Side::Receivable, jan(31));
    ASSERT_EQ(aged.rows.size(), 2);
    for (const OwedReports::AgeingRow& row : aged.rows)
        EXPECT_EQ(row.bands, (QList<double>{0, 0, 0, 0})) << row.number.toStdString();
    EXPECT_DOUBLE_EQ(aged.rows.at(0).onAccount, -36.00);
    EXPECT_DOUBLE_EQ(aged.rows.at(1).onAccount, -60.00);
    EXPECT_DOUBLE_EQ(aged.total.balance, -96.00);

    // Money on account settles a later sale.
    const qint64 b4 = addBill({4, jan(25), C1, {46.00}});
    const PaymentStore::Payment r4 = f8(jan(26), C1, 10.00);
    expectRows(r4, {{b4, 46.00}, {OnAccount, -36.00}}, 0);
    EXPECT_TRUE(openOf(C1).isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(C1, jan(31)), 0);

    // What R4 took of it stays taken: R2 may not go, nor leave less on account.
    PaymentStore::check(work(), r2.id, false);
    const QString short36 = QStringLiteral("客户01的预收款已被其他收款单核销，这样改后将短缺36.00。请先改正核销预收款的收款单后再操作。");
    try {
        PaymentStore::remove(work(), r2.id);
        ADD_FAILURE() << "R2 was deleted under R4";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message().remove(QStringLiteral("服务器拒绝了这项操作：")), short36);
    }
    PaymentStore::Payment lower = *PaymentStore::load(work(), r2.id);
    lower.amount = 290.00;
    EXPECT_THROW(PaymentStore::save(work(), lower), db::DbError);
    EXPECT_DOUBLE_EQ(PaymentStore::load(work(), r2.id)->amount, 300.00);

    // C2's opening paid ahead may shrink to what R3 took of it, and not below; another
    // customer's settled opening has nothing to do with it.
    EXPECT_THROW(OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, -149.99, {}}}), db::DbError);
    EXPECT_NO_THROW(OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, -150.00, {}}}));
}

} // namespace
