#include "common/stockbooks/PeriodClose.h"
#include "tests/common/StockBooksFixture.h"

#include "platform/db/file/SqliteConnection.h"

#include <sqlite3.h>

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
    double closing(int year, int month, qint64 item, int warehouse, const char* column = "fqty")
    {
        QVariantList params{year, month, item};
        if (warehouse)
            params << warehouse;
        return number(QStringLiteral("SELECT total(%1) FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 2 "
                                     "AND fitemid = ? AND %2").arg(QLatin1String(column),
                                     warehouse ? QStringLiteral("fstockid = ?") : QStringLiteral("fstockid IS NULL")),
                      params);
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

// Transfers from warehouse 1 to warehouse 2: whatever one gives, the other takes. A red
// transfer is stored negative; one stored positive (written by another program) still only
// moves its stock back.
TEST_F(PeriodCloseTest, ATransferMovesStockOutOfOneWarehouseIntoTheOther)
{
    struct Transfer {
        double qty, amount;
        int red;
    };
    struct Case {
        const char* what;
        QList<Transfer> transfers;
        double qty1, amount1, qty2, amount2;
    };
    // 20 at 200 in no warehouse: each warehouse's row holds what 收发存汇总表 gives it, the
    // amounts the transfers carried.
    const QList<Case> cases = {
        {"blue 10", {{10, 100, 0}}, -10, -100, 10, 100},
        {"blue 10 carried at 13", {{10, 130, 0}}, -10, -130, 10, 130},
        {"blue 10, red -4", {{10, 100, 0}, {-4, -40, 1}}, -6, -60, 6, 60},
        {"red stored positive", {{10, 100, 0}, {3, 30, 1}}, -7, -70, 7, 70},
        {"red alone", {{-2.5, -25, 1}}, 2.5, 25, -2.5, -25},
    };
    for (const Case& c : cases) {
        clear();
        addInitial(A, 20, 200);
        for (const Transfer& t : c.transfers)
            addBill({9, QDate(2024, 1, 10), {{A, t.qty, t.amount}}, 1, 0, t.red, 1, 2});
        ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString()) << c.what;
        EXPECT_DOUBLE_EQ(closing(2024, 1, A, 1), c.qty1) << c.what;
        EXPECT_DOUBLE_EQ(closing(2024, 1, A, 1, "famount"), c.amount1) << c.what;
        EXPECT_DOUBLE_EQ(closing(2024, 1, A, 2), c.qty2) << c.what;
        EXPECT_DOUBLE_EQ(closing(2024, 1, A, 2, "famount"), c.amount2) << c.what;
    }
}

// Each warehouse opens at the company's unit cost, its share to the cent, and the one holding
// the most units takes what rounding leaves: 1 at 5.00 in warehouse 1 and 2 at 5.00 in warehouse
// 2 are 3 at 10.00, 3.33 and 6.67. Quantities that sum to nothing leave no unit cost, so their
// warehouses open at nothing: 0.1 at 0.10, 0.2 at 0.20 and -0.3 at -0.30, and 1 at 4.00 into
// warehouse 1, close with 1.1 at 4.00 there and none anywhere else.
TEST_F(PeriodCloseTest, EachWarehouseOpensAtTheCompanysUnitCost)
{
    struct Opening {
        int warehouse;
        double qty, amount;
    };
    struct Case {
        const char* what;
        QList<Opening> openings;
        double received;   // at 4.00 a unit into warehouse 1
        QList<QVariantList> closing;
    };
    const QList<Case> cases = {
        {"thirds", {{1, 1, 5}, {2, 2, 5}}, 0, {{1, 1.0, 3.33}, {2, 2.0, 6.67}}},
        {"decimals that sum to zero", {{1, 0.1, 0.1}, {2, 0.2, 0.2}, {3, -0.3, -0.3}}, 1, {{1, 1.1, 4.0}, {2, 0.2, 0.0}, {3, -0.3, 0.0}}},
    };
    for (const Case& c : cases) {
        clear();
        for (const Opening& o : c.openings)
            db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, fstockid, funitid, fmemory) VALUES (?, ?, ?, ?, 3, '')"),
                         {A, o.qty, o.amount, o.warehouse});
        if (c.received != 0)
            addBill({1, QDate(2024, 1, 9), {{A, c.received, 4 * c.received}}, 1, 0, 0, 1});
        ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString()) << c.what;
        EXPECT_EQ(db().query(QStringLiteral("SELECT fstockid, round(fqty, 6), round(famount, 6) FROM tblStockBal WHERE ftypeid = 2 "
                                            "ORDER BY fstockid")).rows(),
                  c.closing)
            << c.what;
    }
}

// Another program saves an unchecked bill of the period while the close waits for the write
// lock: the close sees the bill once it holds the lock, and refuses.
TEST_F(PeriodCloseTest, ABillSavedWhileTheCloseWaitsStopsIt)
{
    PELVAN_FILE_SET_ONLY();
    addBill({1, QDate(2024, 1, 2), {{A, 1, 10}}, 1, 0, 0, 1});
    struct Other {
        db::ConnectionPtr connection;
        bool saved = false;
    } other{openAnother()};
    other.connection->begin();
    sqlite3_busy_handler(
        static_cast<db::SqliteConnection&>(db()).handle(),
        [](void* data, int) {
            auto* o = static_cast<Other*>(data);
            if (!o->saved) {
                o->connection->execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fstatus) "
                                                      "VALUES (900, 'T900', '2024-01-20', 3, 0)"));
                o->connection->commit();
                o->saved = true;
            }
            return 1;
        },
        &other);
    const QString refusal = PeriodClose::close(db(), {2024, 1});
    sqlite3_busy_handler(static_cast<db::SqliteConnection&>(db()).handle(), nullptr, nullptr);
    EXPECT_TRUE(other.saved);
    EXPECT_TRUE(refusal.contains(QStringLiteral("未审核"))) << refusal.toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblStockBal")), 0);
    EXPECT_EQ(storedPeriod(), QStringLiteral("2024/1"));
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
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue) VALUES (4, '当前年份', '2024') ON CONFLICT (ftypeid) DO NOTHING"));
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

// The layers a close keeps are January's stock, whatever comes after it: A's issue of 15 on
// the month's last day costs 10 at 10 and 5 at 12, which leaves 5 at 60, the value booked,
// though 5 more leave on the first of February. B's return of 2 comes back at what its first
// receipt paid a unit, 3, on 5 February: 2 at 6, as booked. C, owing the 3 it issued until
// they come in in February, keeps none. By hand: February opens with A 5 at 60 and B 2 at 6.
TEST_F(PeriodCloseTest, TheLayersKeptAreTheMonthsStockWhateverFollowsIt)
{
    constexpr qint64 B = 25;
    constexpr qint64 C = 26;
    addInitial(A, 10, 100);
    addBill({1, QDate(2024, 1, 5), {{A, 10, 120}}, 1, 0, 0, 1});
    addBill({3, QDate(2024, 1, 31), {{A, 15, 160}}, 1, 0, 0, 1});
    addBill({3, QDate(2024, 1, 8), {{B, -2, -6}}, 1, 0, 1, 1});
    addBill({3, QDate(2024, 1, 12), {{C, 3, 30}}, 1, 0, 0, 1});
    addBill({3, QDate(2024, 2, 1), {{A, 5, 60}}, 1, 0, 0, 1});
    addBill({1, QDate(2024, 2, 2), {{C, 3, 30}}, 1, 0, 0, 1});
    addBill({1, QDate(2024, 2, 5), {{B, 10, 30}}, 1, 0, 0, 1});
    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
    const QList<QVariantList> layers = db().query(QStringLiteral(
        "SELECT fitemid, flayer, round(fqty, 6), round(famount, 6) FROM tblFifoLayer WHERE fyear = 2024 AND fperiod = 2 "
        "ORDER BY fitemid, flayer")).rows();
    EXPECT_EQ(layers, (QList<QVariantList>{{A, 0, 5.0, 60.0}, {B, 0, 2.0, 6.0}}));
}
