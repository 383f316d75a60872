// A 收款单 / 付款单 as it prints, read on a file set and on a server set as a clerk: its figures
// worked out by hand, and the right to print its kind (J03 / K03), which the file's session and
// the server's functions each hold the operator to.
#include "common/owed/OwedOpenings.h"
#include "common/owed/PaymentSheet.h"
#include "common/owed/PaymentStore.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"

using namespace owed;

namespace {

// 甲商店 owed 100.00 at the start and bought 300.00 on the 5th; on the 20th it paid 1,234.56,
// set against the opening (100.00) and the sale (300.00): 400.00 set against, 834.56 on account.
// 东方厂 was paid 50.00 with nothing set against.
class PaymentSheetTest : public OwedFixture {
protected:
    void SetUp() override
    {
        OwedFixture::SetUp();
        OwedOpenings::save(work(), Side::Receivable, {{C1, {}, {}, 100.00, {}}});
        sale = addBill({4, QDate(2025, 1, 5), C1, {300.00}});
        receipt = PaymentStore::save(work(), {0, ReceiptKind, {}, QDate(2025, 1, 20), C1, 1234.56, 2, QStringLiteral("转账"), 0, 0, 0,
                                              {{0, 100.00}, {sale, 300.00}}})
                      .id;
        payment = PaymentStore::save(work(), {0, PaymentKind, {}, QDate(2025, 1, 21), S1, 50, 1, {}, 0, 0, 0, {}}).id;
    }

    // The operator's rights, as the log-in read them, let him print the kinds whose rights' ids
    // are `rights` (263 J03, 273 K03), and do the fixture's work.
    void mayPrint(const QList<int>& rights)
    {
        Session s = session();
        s.gUserType = 0;
        s.rights = QStringLiteral(",J01,J02,K01,K02,");
        for (int right : rights)
            s.rights += (right == 263 ? QStringLiteral("J03") : QStringLiteral("K03")) + QLatin1Char(',');
        publishSession(s);
    }

    QString refusalOf(qint64 id)
    {
        try {
            PaymentSheet::read(work(), id);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return {};
    }

    qint64 sale = 0, receipt = 0, payment = 0;
};

TEST_F(PaymentSheetTest, AReceiptPrintsItsHeadTheBillsItIsSetAgainstAndWhatIsLeftOnAccount)
{
    mayPrint({263});
    const PaymentSheet::Sheet s = PaymentSheet::read(work(), receipt);
    EXPECT_EQ(s.kind, ReceiptKind);
    EXPECT_TRUE(s.billNo.startsWith(QStringLiteral("SK250120"))) << s.billNo.toStdString();
    EXPECT_EQ(s.date, QDate(2025, 1, 20));
    EXPECT_EQ(s.partnerNumber + s.partnerName, QStringLiteral("01甲商店"));
    EXPECT_EQ(s.amount, 1234.56);
    EXPECT_EQ(s.accountName, QStringLiteral("银行"));
    EXPECT_EQ(s.note, QStringLiteral("转账"));
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0].billNo, QStringLiteral("期初余额"));
    EXPECT_FALSE(s.lines[0].date.isValid());
    EXPECT_EQ(s.lines[0].amount, 100.00);
    EXPECT_EQ(s.lines[1].billNo, QStringLiteral("XS0001"));
    EXPECT_EQ(s.lines[1].date, QDate(2025, 1, 5));
    EXPECT_EQ(s.lines[1].amount, 300.00);
    EXPECT_EQ(s.settled, 400.00);
    EXPECT_EQ(s.onAccount, 834.56);
    EXPECT_FALSE(s.makerName.isEmpty());
    EXPECT_TRUE(s.checkerName.isEmpty());
}

// Each kind takes its own right: J03 prints receipts, not payments to suppliers, K03 the other
// way round; without either nothing prints.
TEST_F(PaymentSheetTest, EachKindPrintsOnlyWithItsRight)
{
    struct Case { QList<int> rights; bool receipts, payments; };
    const Case cases[] = {{{}, false, false}, {{263}, true, false}, {{263, 273}, true, true}};
    for (const Case& c : cases) {
        mayPrint(c.rights);
        const QString receiptRefusal = refusalOf(receipt);
        const QString paymentRefusal = refusalOf(payment);
        EXPECT_EQ(receiptRefusal.isEmpty(), c.receipts) << receiptRefusal.toStdString();
        EXPECT_EQ(paymentRefusal.isEmpty(), c.payments) << paymentRefusal.toStdString();
        if (!c.receipts)
            EXPECT_TRUE(receiptRefusal.contains(QStringLiteral("J03"))) << receiptRefusal.toStdString();
        if (!c.payments)
            EXPECT_TRUE(paymentRefusal.contains(QStringLiteral("K03"))) << paymentRefusal.toStdString();
    }
}

TEST_F(PaymentSheetTest, APaymentNoLongerThereIsSaidSo)
{
    mayPrint({263, 273});
    EXPECT_TRUE(refusalOf(payment + receipt + 100).contains(QStringLiteral("已经不在账套中")));
}

} // namespace
