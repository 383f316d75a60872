#include "common/PeriodClose.h"
#include "tests/common/StockBooksFixture.h"

namespace {

constexpr qint64 A = 24;

} // namespace

class PeriodCloseTest : public StockBooksFixture {
protected:
    // Every balance row in a stable order, to compare the table before and after.
    QList<QVariantList> balanceRows()
    {
        return db().query(QStringLiteral("SELECT fitemid, fqty, famount, ftypeid, fyear, fperiod, fstockid, funitid "
                                         "FROM tblStockBal ORDER BY fyear, fperiod, ftypeid, fitemid, fstockid, funitid")).rows();
    }
    QString storedPeriod()
    {
        return db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 4")).toString() + QLatin1Char('/')
            + db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 5")).toString();
    }
    double closing(int year, int month, qint64 item, int warehouse)
    {
        return number(QStringLiteral("SELECT total(fqty) FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 2 "
                                     "AND fitemid = ? AND fstockid IS ?"),
                      {year, month, item, warehouse ? QVariant(warehouse) : QVariant()});
    }
};

TEST_F(PeriodCloseTest, CloseThenReopenLeavesTheBalancesAsTheyWere)
{
    addInitial(A, 5, 50);
    addBill({1, QDate(2024, 1, 20), {{A, 10, 100}}, 1, 0, 0, 1});
    const QList<QVariantList> before = balanceRows();
    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
    EXPECT_EQ(storedPeriod(), QStringLiteral("2024/2"));
    EXPECT_NE(balanceRows(), before);
    ASSERT_EQ(PeriodClose::reopen(db(), {2024, 2}, {2024, 1}), QString());
    EXPECT_EQ(balanceRows(), before);
    EXPECT_EQ(storedPeriod(), QStringLiteral("2024/1"));
}

// Receipts and stock-count lines as stored, issues negated (a red issue raises), transfers
// move between warehouses; other months and cancelled bills stay out.
TEST_F(PeriodCloseTest, TheClosingBalanceSumsThePeriodPerWarehouse)
{
    const QDate day(2024, 1, 15);
    addBill({1, day, {{A, 10, 100}}, 1, 0, 0, 1});
    addBill({5, day, {{A, 5, 50}}, 1, 0, 0, 1});
    addBill({3, day, {{A, -2, -20}}, 1, 0, 1, 1});
    addBill({3, day, {{A, 3, 30}}, 1, 0, 0, 1});
    addBill({9, day, {{A, 4, 40}}, 1, 0, 0, 1, 2});
    addBill({1, day, {{A, 100, 1}}, 0, 1, 0, 1});
    addBill({1, QDate(2024, 2, 1), {{A, 100, 1}}, 0, 0, 0, 1});
    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
    EXPECT_DOUBLE_EQ(closing(2024, 1, A, 1), 10 + 5 + 2 - 3 - 4);
    EXPECT_DOUBLE_EQ(closing(2024, 1, A, 2), 4);
}

TEST_F(PeriodCloseTest, DecemberClosesIntoTheNextYearAndReopensBack)
{
    setStoredPeriod(2024, 12);
    addBill({1, QDate(2024, 12, 3), {{A, 2, 20}}, 1, 0, 0, 1});
    ASSERT_EQ(PeriodClose::close(db(), {2024, 12}), QString());
    EXPECT_EQ(storedPeriod(), QStringLiteral("2025/1"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT total(fqty) FROM tblStockBal WHERE fyear = 2025 AND fperiod = 1 AND ftypeid = 1")), 2);
    ASSERT_EQ(PeriodClose::reopen(db(), {2025, 1}, {2024, 1}), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblStockBal")), 0);
    EXPECT_EQ(storedPeriod(), QStringLiteral("2024/12"));
}

// Each refusal names its reason and writes nothing.
TEST_F(PeriodCloseTest, CloseRefusals)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    };
    const QList<Case> cases = {
        {"an unchecked bill of the period", [&] { addBill({3, QDate(2024, 1, 31), {{A, 1, 1}}, 0}); }, "当前期间存在未审核的单据!不能结账"},
        {"row 4 deleted", [&] { db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 4")); }, "不一致，不能结账"},
        {"rows 4 and 5 on another period", [&] { setStoredPeriod(2024, 2); }, "不一致，不能结账"},
        {"already closed", [&] {
             ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
             setStoredPeriod(2024, 1);
         }, "已经结账"},
    };
    for (const Case& c : cases) {
        clear();
        db().execute(QStringLiteral("INSERT OR IGNORE INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (4, '当前年份', '2024')"));
        setStoredPeriod(2024, 1);
        addInitial(A, 5, 50);
        addBill({1, QDate(2024, 1, 2), {{A, 1, 10}}, 1, 0, 0, 1});
        c.prepare();
        const QList<QVariantList> before = balanceRows();
        const QString stored = storedPeriod();
        EXPECT_TRUE(PeriodClose::close(db(), {2024, 1}).contains(QString::fromUtf8(c.message))) << c.what;
        EXPECT_EQ(balanceRows(), before) << c.what;
        EXPECT_EQ(storedPeriod(), stored) << c.what;
    }
}

TEST_F(PeriodCloseTest, ACancelledOrOtherMonthUncheckedBillDoesNotBlock)
{
    addBill({1, QDate(2024, 1, 2), {{A, 1, 10}}, 0, 1});
    addBill({1, QDate(2024, 2, 2), {{A, 1, 10}}, 0});
    addBill({0, QDate(2024, 1, 2), {{A, 1, 10}}, 0});
    EXPECT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
}

TEST_F(PeriodCloseTest, ReopenRefusals)
{
    EXPECT_EQ(PeriodClose::reopen(db(), {2024, 1}, {2024, 1}), QStringLiteral("当前期间是账套启用期间,不能反结账!"));
    EXPECT_TRUE(PeriodClose::reopen(db(), {2024, 3}, {2024, 1}).contains(QStringLiteral("不一致，不能反结账")));

    // Opening rows with no close behind them: a carry-forward's, which must stay.
    setStoredPeriod(2025, 1);
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) VALUES (?, 7, 70, 1, 2025, 1)"), {A});
    EXPECT_TRUE(PeriodClose::reopen(db(), {2025, 1}, {2024, 1}).contains(QStringLiteral("账套结转")));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblStockBal")), 1);
    EXPECT_EQ(storedPeriod(), QStringLiteral("2025/1"));
}

// After a carry-forward the first close opens from the carried rows, not from nothing.
TEST_F(PeriodCloseTest, TheFirstCloseAfterACarryForwardOpensFromItsRows)
{
    setStoredPeriod(2025, 1);
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod, fstockid) VALUES (?, 7, 70, 1, 2025, 1, 1)"), {A});
    addBill({1, QDate(2025, 1, 8), {{A, 1, 10}}, 1, 0, 0, 1});
    ASSERT_EQ(PeriodClose::close(db(), {2025, 1}), QString());
    EXPECT_DOUBLE_EQ(closing(2025, 1, A, 1), 8);
}
