#include "bench/gen/AccountSetGenerator.h"
#include "tests/support/AccountSetFixture.h"

// A small generated set, checked line by line against what real books look like. Only the
// generated goods count: the template's own bills are left out.
class AccountSetGeneratorTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        GenerateOptions options;
        options.goods = 30;
        options.bills = 600;
        options.lines = 5;
        AccountSetGenerator::fill(db(), options);
    }

    int count(const QString& linesWhere)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
                                          "JOIN icitem AS g ON g.fitemid = e.fitemid WHERE g.fnumber LIKE 'G%-%' AND %1")
                               .arg(linesWhere))
            .toInt();
    }
};

// A red receipt sends back goods of the item's last receipt before it, by bill date: no more
// units than that receipt brought, at its price.
TEST_F(AccountSetGeneratorTest, RedReceiptsSendBackSomeOfTheLastReceiptAtItsPrice)
{
    const QString redReceipt = QStringLiteral("h.ftrantype = 1 AND h.frob = 1");
    ASSERT_GT(count(redReceipt), 20);
    EXPECT_EQ(count(redReceipt + QStringLiteral(
                  " AND NOT EXISTS (SELECT 1 FROM (SELECT e2.fprice AS price, e2.fqty AS qty FROM icstockbill AS h2 "
                  "  JOIN icstockbillentry AS e2 ON e2.finterid = h2.finterid WHERE h2.ftrantype = 1 AND h2.frob = 0 "
                  "  AND e2.fitemid = e.fitemid AND (h2.fdate < h.fdate OR (h2.fdate = h.fdate AND h2.finterid < h.finterid)) "
                  "  ORDER BY h2.fdate DESC, h2.finterid DESC, e2.fentryid DESC LIMIT 1) AS last "
                  " WHERE last.price = e.fprice AND last.qty >= -e.fqty)")),
              0);
}

// Receipts and counts lie within a fifth of the item's cost; outbound lines carry its selling
// price, above the cost.
TEST_F(AccountSetGeneratorTest, LinesArePricedNearTheirItemsCost)
{
    const QString inbound = QStringLiteral("h.ftrantype IN (1, 5) AND h.frob = 0");
    ASSERT_GT(count(inbound), 1000);
    EXPECT_EQ(count(inbound + QStringLiteral(" AND abs(e.fprice - g.fInPrice) > 0.2 * g.fInPrice + 0.005")), 0);
    EXPECT_GT(count(inbound + QStringLiteral(" AND e.fprice <> g.fInPrice")), count(inbound) / 2);
    EXPECT_EQ(count(QStringLiteral("h.ftrantype = 3 AND (e.fprice <> g.fOutPrice OR g.fOutPrice <= g.fInPrice)")), 0);
}

TEST_F(AccountSetGeneratorTest, SomeGoodsAreIssuedBeforeTheyComeIn)
{
    const QVariant owing = db().scalar(QStringLiteral(
        "SELECT count(DISTINCT item) FROM (SELECT e.fitemid AS item, sum(iif(h.ftrantype = 3, -e.fqty, e.fqty)) "
        " OVER (PARTITION BY e.fitemid ORDER BY h.fdate, h.finterid, e.fentryid) AS stock "
        " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
        " JOIN icitem AS g ON g.fitemid = e.fitemid WHERE g.fnumber LIKE 'G%-%') AS running WHERE stock < 0"));
    EXPECT_GT(owing.toInt(), 0);
}

// Each bill lies in the period of its date, as a saved bill does; the dates run over more than
// a year, so a fixed period would show in most of them.
TEST_F(AccountSetGeneratorTest, EachBillIsInThePeriodOfItsDate)
{
    ASSERT_GT(count(QStringLiteral("h.fdate >= '2023-12-01' AND h.fdate < '2024-01-01'")), 0);
    ASSERT_GT(count(QStringLiteral("h.fdate >= '2024-02-01'")), 0);
    EXPECT_EQ(count(QStringLiteral("(coalesce(h.fyear, 0) <> CAST(substr(h.fdate, 1, 4) AS INTEGER) "
                                   "OR coalesce(h.fperiod, 0) <> CAST(substr(h.fdate, 6, 2) AS INTEGER))")),
              0);
    EXPECT_GT(count(QStringLiteral("h.fyear = 2023 AND h.fperiod = 12")), 0);
}

// No bill lies before the month the set starts in, and the set stands in that month: the
// initial stock is the stock at the start, and the first close counts the month's bills.
TEST_F(AccountSetGeneratorTest, NoBillLiesBeforeTheSetsStart)
{
    const auto row = [this](int id) {
        return db().scalar(QStringLiteral("SELECT CAST(trim(fvalue) AS INTEGER) FROM tblSystemInfo WHERE ftypeid = ?"), {id}).toInt();
    };
    EXPECT_EQ(QList<int>({row(1), row(2), row(4), row(5)}), QList<int>({2023, 1, 2023, 1}));
    ASSERT_GT(count(QStringLiteral("h.fdate < '2023-02-01'")), 0);
    EXPECT_EQ(count(QStringLiteral("h.fdate < '2023-01-01'")), 0);
}
