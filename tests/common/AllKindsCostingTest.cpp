// Issue costing while the set keeps all its bill kinds: finished-goods and other receipts come in,
// sales and other issues are priced, transfers carry no value, and the value is the company's,
// whichever warehouse the units lie in. Without all kinds those bills play no part.
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/WeightedAverage.h"
#include "tests/common/StockBooksFixture.h"

namespace {

constexpr int A = 801, B = 802;
constexpr int Purchase = 1, Finished = 2, Sale = 4, Count = 5, OtherIn = 7, OtherOut = 8, Transfer = 9;

QDate jan(int day) { return QDate(2024, 1, day); }

class AllKindsCostingTest : public StockBooksFixture {
protected:
    void SetUp() override
    {
        StockBooksFixture::SetUp();
        X = db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    }

    qint64 add(int kind, QDate date, double qty, QVariant amount, int warehouse, int toWarehouse = 0)
    {
        Bill bill;
        bill.kind = kind;
        bill.date = date;
        bill.lines = {Line{X, qty, amount}};
        bill.warehouse = warehouse;
        bill.toWarehouse = toWarehouse;
        return addBill(bill);
    }

    double line(const char* column, qint64 bill)
    {
        return number(QStringLiteral("SELECT %1 FROM icstockbillentry WHERE finterid = ?").arg(QLatin1String(column)), {bill});
    }

    void fifo(QDate from, QDate to, bool allKinds)
    {
        QList<qint64> ids;
        for (const FifoCosting::Item& item : FifoCosting::issuedItems(db(), from, to, allKinds))
            ids << item.id;
        FifoRun run(db(), from, to, ids, allKinds);
        for (qint64 id : ids)
            ASSERT_NE(run.cost(id).kind, FifoRun::Outcome::Refused);
        run.finish();
    }

    qint64 X = 0;
};

// Opening 10 at 2 in A. On the 2nd a sale of 2 booked at 4, before the range; on the 3rd, the
// range's first day, 8 at 5 into B and 1 out of B; on the 31st, its last, a sale of 3 with a
// selling amount; on 1 February, after it, a sale of 1 and 10 at 100 in. The range opens with
// 10 - 2 = 8 units at 20 - 4 = 16 and takes in 8 at 40: (16 + 40) / 16 = 3.5.
TEST_F(AllKindsCostingTest, WeightedAverageTakesEveryReceiptKindAndPricesSalesAndOtherIssues)
{
    addInitial(X, 10, 20);
    const qint64 before = add(Sale, jan(2), 2, 4, A);
    add(OtherIn, jan(3), 8, 40, B);
    const qint64 otherOut = add(OtherOut, jan(3), 1, QVariant(), B);
    const qint64 transfer = add(Transfer, jan(3), 5, 45, B, A);
    const qint64 sale = add(Sale, jan(31), 3, QVariant(), A);
    db().execute(QStringLiteral("UPDATE icstockbillentry SET famountTax = 36 WHERE finterid = ?"), {sale});
    const qint64 after = add(Sale, QDate(2024, 2, 1), 1, 0, A);
    add(OtherIn, QDate(2024, 2, 1), 10, 1000, B);

    const WeightedAverage::Result result = WeightedAverage::run(db(), jan(3), jan(31), 2, A);
    EXPECT_EQ(result.pricedLines, 2);
    EXPECT_DOUBLE_EQ(line("fPrice", otherOut), 3.5);
    EXPECT_DOUBLE_EQ(line("famount", otherOut), 3.5);
    EXPECT_DOUBLE_EQ(line("famount", sale), 10.5);
    EXPECT_DOUBLE_EQ(line("famountTax", sale), 36);
    EXPECT_DOUBLE_EQ(line("famount", before), 4);
    EXPECT_DOUBLE_EQ(line("famount", after), 0);
    EXPECT_DOUBLE_EQ(line("famount", transfer), 45);
    // 10 - 2 + 8 - 1 - 3 - 1 + 10 units; 20 - 4 + 40 - 3.5 - 10.5 - 0 + 1000.
    EXPECT_DOUBLE_EQ(stockQty(X), 21);
    EXPECT_DOUBLE_EQ(stockAmount(X), 1042);
}

TEST_F(AllKindsCostingTest, WithoutAllKindsTheirBillsAreLeftOutOfEitherRun)
{
    addInitial(X, 10, 20);
    add(OtherIn, jan(3), 10, 1000, B);
    const qint64 sale = add(Sale, jan(4), 4, QVariant(), A);
    const qint64 requisition = add(3, jan(5), 2, QVariant(), A);

    WeightedAverage::run(db(), QDate(), jan(31), 2, 0);
    EXPECT_DOUBLE_EQ(line("famount", requisition), 4);
    EXPECT_DOUBLE_EQ(line("famount", sale), 0);
    EXPECT_DOUBLE_EQ(stockQty(X), 8);
    EXPECT_DOUBLE_EQ(stockAmount(X), 16);

    db().execute(QStringLiteral("UPDATE icstockbillentry SET famount = NULL, fPrice = NULL WHERE finterid = ?"), {requisition});
    fifo(jan(1), jan(31), false);
    EXPECT_DOUBLE_EQ(line("famount", requisition), 4);
    EXPECT_DOUBLE_EQ(line("famount", sale), 0);
    EXPECT_DOUBLE_EQ(stockAmount(X), 16);
}

// A receives 10 at 2 on the 1st; B receives 10 at 4 on the 2nd (other receipt) and 3 move from B
// to A at a booked 99; the sale of 5 from B on the 3rd costs 5 x 2 = 10, from the oldest units
// wherever they lie. Then 6 other-issued: 5 x 2 + 1 x 4 = 14; a count loss of 1: 4; 2 finished at
// 5 come in on the 6th. 8 units at 32 are left after the loss, 10 at 42 at the end.
TEST_F(AllKindsCostingTest, FifoValuesTheCompanysLayersWhateverTheWarehouse)
{
    add(Purchase, jan(1), 10, 20, A);
    add(OtherIn, jan(2), 10, 40, B);
    const qint64 transfer = add(Transfer, jan(2), 3, 99, B, A);
    const qint64 sale = add(Sale, jan(3), 5, QVariant(), B);
    const qint64 otherOut = add(OtherOut, jan(4), 6, QVariant(), A);
    const qint64 loss = add(Count, jan(5), -1, -1, B);
    add(Finished, jan(6), 2, 10, A);

    fifo(jan(1), jan(31), true);
    EXPECT_DOUBLE_EQ(line("famount", sale), 10);
    EXPECT_DOUBLE_EQ(line("fPrice", sale), 2);
    EXPECT_NEAR(line("famount", otherOut), 14, 1e-6);
    EXPECT_DOUBLE_EQ(line("famount", loss), -4);
    EXPECT_DOUBLE_EQ(line("famount", transfer), 99);
    EXPECT_DOUBLE_EQ(stockQty(X), 10);
    EXPECT_NEAR(stockAmount(X), 42, 1e-6);
}

// X opens with 10 in A typed at 2.00 and 5 in B typed at 5.00: one amount, 45.00, for 15 units,
// 3.00 a unit whichever warehouse holds them. A sale of 4 from B and an other issue of 7 from A
// cost 12.00 and 21.00 in either run, as one opening row of 15 at 45.00 would; read as two
// layers at their typed prices, first-in-first-out would take the sale at 2.00.
TEST_F(AllKindsCostingTest, AnOpeningInTwoWarehousesCostsAsOneOfTheSummedFigures)
{
    for (const bool fifoRun : {false, true}) {
        SCOPED_TRACE(fifoRun ? "fifo" : "weighted average");
        clear();
        InitialStock::save(db(), {InitialStock::Row{.itemId = X, .qty = 10, .price = 2, .amount = 20, .warehouse = A},
                                  InitialStock::Row{.itemId = X, .qty = 5, .price = 5, .amount = 25, .warehouse = B}}, A);
        const qint64 sale = add(Sale, jan(3), 4, QVariant(), B);
        const qint64 otherOut = add(OtherOut, jan(4), 7, QVariant(), A);
        if (fifoRun)
            fifo(jan(1), jan(31), true);
        else
            WeightedAverage::run(db(), jan(1), jan(31), 2, A);
        EXPECT_DOUBLE_EQ(line("famount", sale), 12);
        EXPECT_DOUBLE_EQ(line("famount", otherOut), 21);
        EXPECT_DOUBLE_EQ(stockQty(X), 4);
        EXPECT_NEAR(stockAmount(X), 12, 1e-6);
    }
}

} // namespace
