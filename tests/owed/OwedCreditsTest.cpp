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

#include <functional>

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

    // What R4 took of it stays taken: R2 may not be unchecked, so neither go nor leave less on
    // account.
    const QString short36 = QStringLiteral("收款单%1留作预收款的钱已被其他收款单核销（客户01的预收款将短缺36.00），不能反审核。"
                                           "请先修改或删除核销这笔预收款的收款单，再反审核。")
                                .arg(PaymentStore::load(work(), r2.id)->billNo);
    try {
        PaymentStore::check(work(), r2.id, false);
        ADD_FAILURE() << "R2 was unchecked under R4";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message().remove(QStringLiteral("服务器拒绝了这项操作：")), short36);
    }
    EXPECT_THROW(PaymentStore::remove(work(), r2.id), db::DbError);
    PaymentStore::Payment lower = *PaymentStore::load(work(), r2.id);
    lower.amount = 290.00;
    EXPECT_THROW(PaymentStore::save(work(), lower), db::DbError);
    EXPECT_DOUBLE_EQ(PaymentStore::load(work(), r2.id)->amount, 300.00);

    // C2's opening paid ahead may shrink to what R3 took of it, and not below; another
    // customer's settled opening has nothing to do with it.
    EXPECT_THROW(OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, -149.99, {}}}), db::DbError);
    EXPECT_NO_THROW(OwedOpenings::save(work(), Side::Receivable, {{C2, {}, {}, -150.00, {}}}));
}


// What each of the three says the customer owes: the statement's balance, the open items' sum
// and the ageing's balance, and the ageing's bands.
struct Owed {
    double statement = 0;
    double openItems = 0;
    double ageing = 0;
    QList<double> bands;
    bool operator==(const Owed&) const = default;
};

void PrintTo(const Owed& o, std::ostream* os)
{
    *os << "statement " << o.statement << ", open items " << o.openItems << ", ageing " << o.ageing << " (bands";
    for (double band : o.bands)
        *os << ' ' << band;
    *os << ')';
}

class UncheckedMoneyTest : public OwedCreditsTest {
protected:
    Owed owedBy(qint64 partner)
    {
        Owed o;
        o.statement = balanceOf(partner, jan(29));
        for (const PaymentStore::OpenBill& b : PaymentStore::openBills(work(), Side::Receivable, partner))
            o.openItems += b.open;
        o.openItems = settlementplan::cents(o.openItems) / 100.0;
        const OwedReports::Ageing aged = OwedReports::ageing(work(), Side::Receivable, jan(29));
        for (const OwedReports::AgeingRow& row : aged.rows)
            if (row.partnerId == partner) {
                o.ageing = row.balance;
                o.bands = row.bands;
            }
        return o;
    }
    qint64 received(const QDate& date, qint64 partner, double amount)
    {
        return PaymentStore::save(work(), {0, ReceiptKind, {}, date, partner, amount, 1, {}, 0, 0, 0, {}}).id;
    }
    static QString refusalOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const db::DbError& e) {
            return e.message().remove(QStringLiteral("服务器拒绝了这项操作："));
        }
        return {};
    }
};

// 丙公司 (C3): a sale of 100.00 on the 10th; R1 of 150.00 on the 20th, set against nothing and
// checked, leaves 150.00 on account; R2 of 10.00 on the 25th, by F8, takes 100.00 of that money
// against the sale and leaves its own 10.00 on account. C3 owes 100 - 150 - 10 = -60.00 on the
// 29th: nothing of an age, 60.00 on account. R1 may not be unchecked while R2 takes its money:
// unchecked, only R2's 10.00 would be on account against the 100.00 R2 takes, 90.00 short.
// Once R2 is gone, R1 is unchecked and C3 owes the sale's 100.00, 19 days old.
TEST_F(UncheckedMoneyTest, AReceiptWhoseMoneyAnotherTakesStaysCheckedAndTheThreeReportsAgree)
{
    const qint64 sale = addBill({4, jan(10), C3, {100.00}});
    const qint64 r1 = received(jan(20), C3, 150.00);
    PaymentStore::check(work(), r1, true);
    const PaymentStore::Payment r2 = f8(jan(25), C3, 10.00);
    expectRows(r2, {{sale, 100.00}, {PaymentStore::OnAccountItem, -100.00}}, 10.00);
    const Owed both{-60.00, -60.00, -60.00, {0, 0, 0, 0}};
    EXPECT_EQ(owedBy(C3), both);

    const QString r1No = PaymentStore::load(work(), r1)->billNo;
    EXPECT_EQ(refusalOf([&] { PaymentStore::check(work(), r1, false); }),
              QStringLiteral("收款单%1留作预收款的钱已被其他收款单核销（客户03的预收款将短缺90.00），不能反审核。"
                             "请先修改或删除核销这笔预收款的收款单，再反审核。")
                  .arg(r1No));
    EXPECT_EQ(PaymentStore::load(work(), r1)->status, 1);
    EXPECT_EQ(owedBy(C3), both);

    // R2 unchecked still takes the money: R1 stays checked; the open items keep the sale
    // settled by R2, the reports count R1 alone: -50.00 all three.
    PaymentStore::check(work(), r2.id, false);
    EXPECT_FALSE(refusalOf([&] { PaymentStore::check(work(), r1, false); }).isEmpty());
    const Owed r1Alone = owedBy(C3);
    EXPECT_DOUBLE_EQ(r1Alone.statement, -50.00);
    EXPECT_DOUBLE_EQ(r1Alone.openItems, -50.00);
    EXPECT_DOUBLE_EQ(r1Alone.ageing, -50.00);

    PaymentStore::remove(work(), r2.id);
    PaymentStore::check(work(), r1, false);
    EXPECT_EQ(owedBy(C3), (Owed{100.00, 100.00, 100.00, {100.00, 0, 0, 0}}));
}

// Money a receipt never checked left on account is no money on account yet: R2's F8 sets its
// 10.00 against the sale and takes nothing of R1's 150.00, nor may it be typed so. C3 owes
// 100 - 10 = 90.00, 19 days old, in all three.
TEST_F(UncheckedMoneyTest, AReceiptNeverCheckedLeavesNoMoneyOnAccountToTake)
{
    const qint64 sale = addBill({4, jan(10), C3, {100.00}});
    received(jan(20), C3, 150.00);
    expectOpen(openOf(C3), {{sale, 100.00}});
    PaymentStore::Payment typed{0, ReceiptKind, {}, jan(25), C3, 10.00, 1, {}, 0, 0, 0, {}};
    typed.rows = {{sale, 100.00}, {PaymentStore::OnAccountItem, -100.00}};
    EXPECT_EQ(refusalOf([&] { PaymentStore::save(work(), typed); }),
              QStringLiteral("这个客户没有预收款可以核销。请从核销表中删去这一行后再保存。"));
    const PaymentStore::Payment r2 = f8(jan(25), C3, 10.00);
    expectRows(r2, {{sale, 10.00}}, 0);
    EXPECT_EQ(owedBy(C3), (Owed{90.00, 90.00, 90.00, {90.00, 0, 0, 0}}));
}

} // namespace
