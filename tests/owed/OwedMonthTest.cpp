// A month of credit sales and purchases worked by hand, on a file set and again on a server set
// as a clerk through the set's functions: opening balances, eight checked bills (one red), a
// cancelled and an unchecked sale that never count, five payments set against bills in part and
// in whole (one left on account), the reports, the month close and its reopening, and the
// carry-forward. Every figure below was worked out by hand before the code ran.
#include "app/accountset/CarryForward.h"
#include "common/FunctionCall.h"
#include "common/owed/OwedOpenings.h"
#include "common/owed/OwedReports.h"
#include "common/owed/PaymentStore.h"
#include "common/stockbooks/PeriodClose.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"

using namespace owed;

namespace {

QDate jan(int day)
{
    return QDate(2025, 1, day);
}

// The hand-worked month.
//
// Openings: 甲商店 (C1) owes 1000.00, 乙超市 (C2) 250.50, 丙公司 (C3) nothing; the shop owes 东方厂
// (S1) 3000.00, 西山厂 (S2) nothing. The set starts in January 2025, so the openings stand for
// 2024-12-31.
//
// Sales (销售金额):  B1 01-03 C1 300.10 + 199.90 = 500.00   B2 01-08 C2 1200.35
//                   B3 01-15 C1 880.00                     B4 01-20 C1 red 80.00 (-80.00)
//                   B5 01-25 C3 640.40
//                   B6 01-26 C2 999.99 cancelled, B7 01-28 C3 100.00 unchecked: neither counts.
// Purchases:        P1 01-05 S1 2000.00   P2 01-12 S2 1500.25   P3 01-22 S1 700.00
// Payments:         R1 01-10 C1 1500.00: opening 1000.00 and B1 500.00, both in whole
//                   R2 01-18 C2  700.00: B2 in part (500.35 stays open)
//                   R3 01-28 C1  300.00: on account
//                   F1 01-15 S1 2500.00: P1 2000.00 in whole, opening 500.00 in part
//                   F2 01-30 S2 1000.25: P2 in part (500.00 stays open)
//
// Balances at 01-31: C1 1000 + 500 + 880 - 80 - 1500 - 300 = 500.00; C2 250.50 + 1200.35 - 700
// = 750.85; C3 640.40; S1 3000 + 2000 + 700 - 2500 = 3200.00; S2 1500.25 - 1000.25 = 500.00.
class OwedMonthTest : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        OwedOpenings::save(work(), Side::Receivable, {{C1, {}, {}, 1000.00, {}}, {C2, {}, {}, 250.50, QStringLiteral("旧账")}});
        OwedOpenings::save(work(), Side::Payable, {{S1, {}, {}, 3000.00, {}}});
        b1 = addBill({4, jan(3), C1, {300.10, 199.90}});
        b2 = addBill({4, jan(8), C2, {1200.35}});
        b3 = addBill({4, jan(15), C1, {880.00}});
        b4 = addBill({4, jan(20), C1, {80.00}, 1, 0, true});
        b5 = addBill({4, jan(25), C3, {640.40}});
        b6 = addBill({4, jan(26), C2, {999.99}, 0, 1});
        b7 = addBill({4, jan(28), C3, {100.00}, 0});
        p1 = addBill({1, jan(5), S1, {2000.00}});
        p2 = addBill({1, jan(12), S2, {1500.25}});
        p3 = addBill({1, jan(22), S1, {700.00}});
        r1 = pay(ReceiptKind, jan(10), C1, 1500.00, {{0, 1000.00}, {b1, 500.00}});
        r2 = pay(ReceiptKind, jan(18), C2, 700.00, {{b2, 700.00}});
        r3 = pay(ReceiptKind, jan(28), C1, 300.00, {});
        f1 = pay(PaymentKind, jan(15), S1, 2500.00, {{p1, 2000.00}, {0, 500.00}});
        f2 = pay(PaymentKind, jan(30), S2, 1000.25, {{p2, 1000.25}});
    }

    // Saves and checks a payment through the engine.
    qint64 pay(int kind, const QDate& date, qint64 partner, double amount, const QList<PaymentStore::Settlement>& rows)
    {
        PaymentStore::Payment p;
        p.kind = kind;
        p.date = date;
        p.partnerId = partner;
        p.amount = amount;
        p.accountId = 2;
        p.rows = rows;
        const PaymentStore::Saved saved = PaymentStore::save(work(), p);
        PaymentStore::check(work(), saved.id, true);
        return saved.id;
    }

    qint64 b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, b7 = 0, p1 = 0, p2 = 0, p3 = 0;
    qint64 r1 = 0, r2 = 0, r3 = 0, f1 = 0, f2 = 0;
};

struct Figures {
    QString number;
    double opening, increase, decrease, closing;
};

void expectSummary(const QList<OwedReports::SummaryRow>& rows, const QList<Figures>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected.at(i).number.toStdString());
        EXPECT_EQ(rows.at(i).number, expected.at(i).number);
        EXPECT_DOUBLE_EQ(rows.at(i).opening, expected.at(i).opening);
        EXPECT_DOUBLE_EQ(rows.at(i).increase, expected.at(i).increase);
        EXPECT_DOUBLE_EQ(rows.at(i).decrease, expected.at(i).decrease);
        EXPECT_DOUBLE_EQ(rows.at(i).closing, expected.at(i).closing);
    }
}

struct Line {
    QDate date;
    qint64 id;
    double increase, decrease, balance;
};

void expectStatement(const OwedReports::Statement& s, double opening, const QList<Line>& lines, double closing)
{
    EXPECT_DOUBLE_EQ(s.opening, opening);
    ASSERT_EQ(s.rows.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.rows.at(i).date, lines.at(i).date);
        EXPECT_EQ(s.rows.at(i).id, lines.at(i).id);
        EXPECT_DOUBLE_EQ(s.rows.at(i).increase, lines.at(i).increase);
        EXPECT_DOUBLE_EQ(s.rows.at(i).decrease, lines.at(i).decrease);
        EXPECT_DOUBLE_EQ(s.rows.at(i).balance, lines.at(i).balance);
    }
    EXPECT_DOUBLE_EQ(s.closing, closing);
}

struct Aged {
    QString number;
    QList<double> bands;
    double onAccount, balance;
};

void expectAgeing(const OwedReports::Ageing& a, const QList<Aged>& expected, const Aged& total)
{
    ASSERT_EQ(a.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).number.toStdString());
        EXPECT_EQ(a.rows.at(i).number, expected.at(i).number);
        EXPECT_EQ(a.rows.at(i).bands, expected.at(i).bands);
        EXPECT_DOUBLE_EQ(a.rows.at(i).onAccount, expected.at(i).onAccount);
        EXPECT_DOUBLE_EQ(a.rows.at(i).balance, expected.at(i).balance);
    }
    EXPECT_EQ(a.total.bands, total.bands);
    EXPECT_DOUBLE_EQ(a.total.onAccount, total.onAccount);
    EXPECT_DOUBLE_EQ(a.total.balance, total.balance);
}

TEST_F(OwedMonthTest, SummariesHoldTheHandFiguresPerPartyAndCodeRange)
{
    expectSummary(OwedReports::summary(work(), Side::Receivable, jan(1), jan(31)),
                  {{"01", 1000.00, 1300.00, 1800.00, 500.00}, {"02", 250.50, 1200.35, 700.00, 750.85}, {"03", 0, 640.40, 0, 640.40}});
    expectSummary(OwedReports::summary(work(), Side::Receivable, jan(1), jan(31), QStringLiteral("02"), QStringLiteral("03")),
                  {{"02", 250.50, 1200.35, 700.00, 750.85}, {"03", 0, 640.40, 0, 640.40}});
    expectSummary(OwedReports::summary(work(), Side::Payable, jan(1), jan(31)),
                  {{"01", 3000.00, 2700.00, 2500.00, 3200.00}, {"02", 0, 1500.25, 1000.25, 500.00}});
    // From the 11th: C1's opening takes in B1 and R1, 1000 + 500 - 1500 = 0; C2's B2, 1450.85.
    expectSummary(OwedReports::summary(work(), Side::Receivable, jan(11), jan(31)),
                  {{"01", 0, 800.00, 300.00, 500.00}, {"02", 1450.85, 0, 700.00, 750.85}, {"03", 0, 640.40, 0, 640.40}});
}

TEST_F(OwedMonthTest, StatementsRunTheBalanceInDateOrder)
{
    expectStatement(OwedReports::statement(work(), Side::Receivable, C1, jan(1), jan(31)), 1000.00,
                    {{jan(3), b1, 500.00, 0, 1500.00},
                     {jan(10), r1, 0, 1500.00, 0},
                     {jan(15), b3, 880.00, 0, 880.00},
                     {jan(20), b4, -80.00, 0, 800.00},
                     {jan(28), r3, 0, 300.00, 500.00}},
                    500.00);
    expectStatement(OwedReports::statement(work(), Side::Receivable, C1, jan(11), jan(25)), 0,
                    {{jan(15), b3, 880.00, 0, 880.00}, {jan(20), b4, -80.00, 0, 800.00}}, 800.00);
    expectStatement(OwedReports::statement(work(), Side::Payable, S1, jan(1), jan(31)), 3000.00,
                    {{jan(5), p1, 2000.00, 0, 5000.00}, {jan(15), f1, 0, 2500.00, 2500.00}, {jan(22), p3, 700.00, 0, 3200.00}},
                    3200.00);
}

TEST_F(OwedMonthTest, AgeingBandsMeetAtDayThirtyAndThirtyOne)
{
    // On 01-31 the openings are 31 days old: C2's 250.50 and S1's 2500.00 left open fall in 31-60.
    // C1's return B4 is a credit no payment took: 预收未核销 with R3's 300.00, of no age.
    expectAgeing(OwedReports::ageing(work(), Side::Receivable, jan(31)),
                 {{"01", {880.00, 0, 0, 0}, -380.00, 500.00}, {"02", {500.35, 250.50, 0, 0}, 0, 750.85}, {"03", {640.40, 0, 0, 0}, 0, 640.40}},
                 {{}, {2020.75, 250.50, 0, 0}, -380.00, 1891.25});
    expectAgeing(OwedReports::ageing(work(), Side::Payable, jan(31)),
                 {{"01", {700.00, 2500.00, 0, 0}, 0, 3200.00}, {"02", {500.00, 0, 0, 0}, 0, 500.00}},
                 {{}, {1200.00, 2500.00, 0, 0}, 0, 3700.00});
    // On 01-30 they are 30 days old, in 0-30; F2 of that day counts.
    expectAgeing(OwedReports::ageing(work(), Side::Receivable, jan(30), {30, 60, 90}, QStringLiteral("02"), QStringLiteral("02")),
                 {{"02", {750.85, 0, 0, 0}, 0, 750.85}}, {{}, {750.85, 0, 0, 0}, 0, 750.85});
    // Bands of the operator's: B3 is 16 days old on 01-31, in 16-45.
    expectAgeing(OwedReports::ageing(work(), Side::Receivable, jan(31), {15, 45}, QStringLiteral("01"), QStringLiteral("01")),
                 {{"01", {0, 880.00, 0}, -380.00, 500.00}}, {{}, {0, 880.00, 0}, -380.00, 500.00});
    // On 04-30 every open figure is past 90 days: B5 of 01-25 is 95 days old.
    expectAgeing(OwedReports::ageing(work(), Side::Receivable, QDate(2025, 4, 30)),
                 {{"01", {0, 0, 0, 880.00}, -380.00, 500.00}, {"02", {0, 0, 0, 750.85}, 0, 750.85}, {"03", {0, 0, 0, 640.40}, 0, 640.40}},
                 {{}, {0, 0, 0, 2271.25}, -380.00, 1891.25});
    EXPECT_EQ(OwedReports::bandCaptions({30, 60, 90}),
              (QStringList{QStringLiteral("0-30天"), QStringLiteral("31-60天"), QStringLiteral("61-90天"), QStringLiteral("90天以上")}));
}

TEST_F(OwedMonthTest, EachBillShowsWhatIsStillOpen)
{
    const QList<PaymentStore::OpenBill> open = PaymentStore::openBills(work(), Side::Receivable, C1);
    ASSERT_EQ(open.size(), 5);   // the opening, B1, B3, the red B4 and R3's money on account
    EXPECT_EQ(open.at(0).billId, 0);
    EXPECT_DOUBLE_EQ(open.at(0).open, 0);
    EXPECT_EQ(open.at(1).billId, b1);
    EXPECT_DOUBLE_EQ(open.at(1).open, 0);
    EXPECT_EQ(open.at(2).billId, b3);
    EXPECT_DOUBLE_EQ(open.at(2).open, 880.00);
    EXPECT_DOUBLE_EQ(open.at(3).amount, -80.00);
    EXPECT_EQ(open.at(4).billId, PaymentStore::OnAccountItem);
    EXPECT_EQ(open.at(4).billNo, QStringLiteral("预收款"));
    EXPECT_DOUBLE_EQ(open.at(4).open, -300.00);
    // What is open is what C1 owes: 880.00 - 80.00 - 300.00.
    double owed = 0;
    for (const PaymentStore::OpenBill& item : open)
        owed += item.open;
    EXPECT_DOUBLE_EQ(owed, 500.00);
    const QList<PaymentStore::OpenBill> c2 = PaymentStore::openBills(work(), Side::Receivable, C2);
    ASSERT_EQ(c2.size(), 2);   // the cancelled B6 is no bill to set against
    EXPECT_DOUBLE_EQ(c2.at(1).settled, 700.00);
    EXPECT_DOUBLE_EQ(c2.at(1).open, 500.35);
    // R2's own row does not count against it while R2 is being changed.
    EXPECT_DOUBLE_EQ(PaymentStore::openBills(work(), Side::Receivable, C2, r2).at(1).open, 1200.35);
}

TEST_F(OwedMonthTest, TheCloseCarriesEachBalanceAndClosesTheMonthToPayments)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {b7});
    ASSERT_EQ(PeriodClose::close(work(), {2025, 1}, Warehouse), QString());
    const QString carried = QStringLiteral(
        "SELECT fitemclassid, fpartnerid, ftypeid, fyear, fperiod, round(famount, 2) FROM tblOwedBal WHERE ftypeid <> 0 "
        "ORDER BY ftypeid DESC, fitemclassid, fpartnerid");
    const QList<QVariantList> expected{
        {1, C1, 2, 2025, 1, 500.00}, {1, C2, 2, 2025, 1, 750.85}, {1, C3, 2, 2025, 1, 640.40}, {2, S1, 2, 2025, 1, 3200.00},
        {2, S2, 2, 2025, 1, 500.00}, {1, C1, 1, 2025, 2, 500.00}, {1, C2, 1, 2025, 2, 750.85}, {1, C3, 1, 2025, 2, 640.40},
        {2, S1, 1, 2025, 2, 3200.00}, {2, S2, 1, 2025, 2, 500.00}};
    const auto rows = [&] {
        QList<QVariantList> read;
        for (const QVariantList& r : db().query(carried).rows())
            read << QVariantList{r.at(0).toInt(), r.at(1).toLongLong(), r.at(2).toInt(), r.at(3).toInt(), r.at(4).toInt(), r.at(5).toDouble()};
        return read;
    };
    EXPECT_EQ(rows(), expected);

    // January is closed: no payment dated in it is saved, changed, unchecked or deleted.
    PaymentStore::Payment late{0, ReceiptKind, {}, jan(31), C3, 10.00, 1, {}, 0, 0, 0, {}};
    EXPECT_THROW(PaymentStore::save(work(), late), db::DbError);
    EXPECT_THROW(PaymentStore::check(work(), r3, false), db::DbError);
    late.date = QDate(2025, 2, 1);
    EXPECT_NO_THROW(PaymentStore::save(work(), late));

    // The reopen takes the carried rows away; the books are as they were.
    db().execute(QStringLiteral("DELETE FROM tblPayment WHERE fdate >= '2025-02-01'"));
    ASSERT_EQ(PeriodClose::reopen(work(), {2025, 2}, {2025, 1}), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblOwedBal WHERE ftypeid <> 0")).toInt(), 0);
    expectSummary(OwedReports::summary(work(), Side::Payable, jan(1), jan(31)),
                  {{"01", 3000.00, 2700.00, 2500.00, 3200.00}, {"02", 0, 1500.25, 1000.25, 500.00}});
}

TEST_F(OwedMonthTest, AnUncheckedPaymentKeepsTheMonthOpen)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {b7});
    PaymentStore::check(work(), r3, false);
    EXPECT_EQ(PeriodClose::close(work(), {2025, 1}, Warehouse),
              QStringLiteral("收款单SK2501280003等1张收款单或付款单尚未审核，不能结账！请先审核或删除它们后再结账。"));
    // A server's close refuses it too, called without the program's check before it.
    if (onServer()) {
        try {
            FunctionCall::run(work(), {QStringLiteral("SELECT api.close_period(2025, 1, CAST('[]' AS jsonb))"), {}});
            ADD_FAILURE() << "the server closed a month with an unchecked payment";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("服务器拒绝了这项操作：收款单SK2501280003等1张收款单或付款单尚未审核，不能结账！请先审核或删除它们后再结账。"));
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 5")).toString(), QStringLiteral("1"));
}

TEST_F(OwedMonthTest, TheCarryForwardKeepsEveryBalance)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {b7});
    ASSERT_EQ(PeriodClose::close(work(), {2025, 1}, Warehouse), QString());
    // February: C3 pays 140.40 of B5, which the carry-forward drops.
    const qint64 r4 = [&] {
        Session s = session();
        s.gCurrentPeriod = 2;
        publishSession(s);
        return pay(ReceiptKind, QDate(2025, 2, 3), C3, 140.40, {{b5, 140.40}});
    }();
    ASSERT_EQ(CarryForward::trim(db(), {2025, 1, 2025, 2}), QString());
    expectSummary(OwedReports::summary(work(), Side::Receivable, QDate(2025, 2, 1), QDate(2025, 2, 28)),
                  {{"01", 500.00, 0, 0, 500.00}, {"02", 750.85, 0, 0, 750.85}, {"03", 640.40, 0, 140.40, 500.00}});
    expectSummary(OwedReports::summary(work(), Side::Payable, QDate(2025, 2, 1), QDate(2025, 2, 28)),
                  {{"01", 3200.00, 0, 0, 3200.00}, {"02", 500.00, 0, 0, 500.00}});
    // R4's row now sets against C3's carried opening, which stands for 01-31.
    EXPECT_EQ(PaymentStore::load(work(), r4)->rows.first().billId, 0);
    expectAgeing(OwedReports::ageing(work(), Side::Receivable, QDate(2025, 3, 3), {30, 60, 90}, QStringLiteral("03")),
                 {{"03", {0, 500.00, 0, 0}, 0, 500.00}}, {{}, {0, 500.00, 0, 0}, 0, 500.00});
}

} // namespace

namespace {

TEST_F(OwedMonthTest, TheJournalListsThePaymentsOfAKind)
{
    const QList<PaymentStore::PaymentHead> receipts = PaymentStore::list(work(), ReceiptKind, jan(10), jan(28));
    ASSERT_EQ(receipts.size(), 3);
    EXPECT_EQ(receipts.at(0).id, r1);
    EXPECT_EQ(receipts.at(0).partnerName, QStringLiteral("甲商店"));
    EXPECT_EQ(receipts.at(0).accountName, QStringLiteral("银行"));
    EXPECT_DOUBLE_EQ(receipts.at(0).settled, 1500.00);
    EXPECT_DOUBLE_EQ(receipts.at(2).settled, 0);   // R3, on account
    EXPECT_EQ(PaymentStore::list(work(), ReceiptKind, QDate(), QDate(), QStringLiteral("02"), QStringLiteral("03")).size(), 1);
    EXPECT_EQ(PaymentStore::list(work(), PaymentKind, jan(16), QDate()).size(), 1);
}

} // namespace

namespace {

// With the option of all kinds off, the close leaves money owed alone, as every other work does.
TEST_F(OwedMonthTest, ACloseWithTheOptionOffCarriesNothing)
{
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {b7});
    db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 47"));
    ASSERT_EQ(PeriodClose::close(work(), {2025, 1}, 0), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblOwedBal WHERE ftypeid <> 0")).toInt(), 0);
}

} // namespace
