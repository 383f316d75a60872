/*
 * Runs the loading and saving of initial stock against the fixture's database. Each test sets up
 * balances with addInitial, addBill or plain SQL, reads the rows with load, picks one item's row
 * with rowOf, and in two tests edits that row and hands it to save. Results are then read back
 * from tblStockBal and from the current stock in tblTimeStock, which save has to keep in step.
 */
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/PeriodClose.h"
#include "tests/common/StockBooksFixture.h"

namespace {

constexpr qint64 A = 24;   // code 0204
constexpr qint64 B = 25;   // code 0205

InitialStock::Row rowOf(const QList<InitialStock::Row>& rows, qint64 item)
{
    for (const InitialStock::Row& r : rows)
        if (r.itemId == item)
            return r;
    // An item that isn't listed gives a default row, so callers tell it apart by comparing itemId.
    return {};
}

} // namespace

class InitialStockTest : public StockBooksFixture {
protected:
    int count(const QString& where, const QVariantList& params = {})
    {
        // The condition is joined in as text; values belong in params, one for each question mark.
        return int(number(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE ") + where, params));
    }
};

TEST_F(InitialStockTest, AnItemWithAPeriodRowIsListedOnceAndThePeriodRowSurvives)
{
    addInitial(A, 5, 50);
    addBill({1, QDate(2024, 1, 3), {{A, 1, 10}}, 1, 0, 0, 1});
    // An empty text means the close succeeded; without it there would be no period row to test
    // against.
    ASSERT_EQ(PeriodClose::close(db(), {2024, 1}), QString());
    const QList<InitialStock::Row> rows = InitialStock::load(db(), QString());
    int listed = 0;
    for (const InitialStock::Row& r : rows)
        listed += r.itemId == A;
    EXPECT_EQ(listed, 1);
    EXPECT_DOUBLE_EQ(rowOf(rows, A).qty, 5);

    InitialStock::Row changed = rowOf(rows, A);
    changed.qty = 6;
    changed.amount = 60;
    InitialStock::save(db(), {changed});
    EXPECT_EQ(count(QStringLiteral("fitemid = ? AND ftypeid = 2"), {A}), 2);
    EXPECT_EQ(count(QStringLiteral("fitemid = ? AND ftypeid = 1"), {A}), 2);
    // The row without a year is the initial one, and saving must not add a second.
    EXPECT_EQ(count(QStringLiteral("fitemid = ? AND fyear IS NULL"), {A}), 1);
}

TEST_F(InitialStockTest, TheCurrentStockMovesByTheChange)
{
    struct Case {
        const char* what;
        double oldQty, oldAmount;
        QVariant stockQty, stockAmount;   // invalid: no current-stock row
        double newQty, newAmount;
        double qty, amount;
    };
    // Expected stock is the old stock plus new minus old initial: 25 + (12 - 10) = 27 and 260 +
    // (132 - 100) = 292. Without a stock row the change itself becomes the stock: 8 - 5 = 3.
    const QList<Case> cases = {
        {"an item with stock", 10, 100, 25.0, 260.0, 12, 132, 27, 292},
        {"an item without a stock row", 5, 50, {}, {}, 8, 80, 3, 30},
        {"an item without an initial row", 0, 0, 4.0, 40.0, 1, 10, 5, 50},
    };
    for (const Case& c : cases) {
        clear();
        // A quantity of 0 stands for no initial row; load must still list the item.
        if (c.oldQty != 0)
            addInitial(A, c.oldQty, c.oldAmount);
        if (c.stockQty.isValid())
            db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, ?, ?)"), {A, c.stockQty, c.stockAmount});
        InitialStock::Row row = rowOf(InitialStock::load(db(), QString()), A);
        row.qty = c.newQty;
        row.amount = c.newAmount;
        row.price = c.newAmount / c.newQty;
        InitialStock::save(db(), {row});
        EXPECT_DOUBLE_EQ(stockQty(A), c.qty) << c.what;
        EXPECT_DOUBLE_EQ(stockAmount(A), c.amount) << c.what;
        // Holds whether save changed an existing row or had to create one.
        EXPECT_EQ(count(QStringLiteral("fitemid = ?"), {A}), 1) << c.what;
    }
}

TEST_F(InitialStockTest, TheStoredAmountIsListedAsStored)
{
    // 3 * 33.33 is 99.99, so an amount recomputed from the price would not give 100.
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory) VALUES (?, 3, 33.33, 100, '首批')"), {A});
    const InitialStock::Row row = rowOf(InitialStock::load(db(), QString()), A);
    EXPECT_DOUBLE_EQ(row.amount, 100);
    EXPECT_DOUBLE_EQ(row.price, 33.33);
    EXPECT_EQ(row.memo, QStringLiteral("首批"));
}

TEST_F(InitialStockTest, TheFilterMatchesAnyStretchOfTheCodeAsTyped)
{
    // A negative all skips the check on the number of rows.
    struct Case { QString typed; bool listsA; bool listsB; int all; };
    const int goods = int(number(QStringLiteral("SELECT count(*) FROM icitem")));
    // Blanks filter nothing, while a percent sign or a quote counts as ordinary text and matches
    // no code.
    const QList<Case> cases = {
        {QString(), true, true, goods},
        {QStringLiteral("  "), true, true, goods},
        {QStringLiteral("204"), true, false, 1},
        {QStringLiteral("02"), true, true, -1},
        {QStringLiteral("%"), false, false, 0},
        {QStringLiteral("' OR 1=1 --"), false, false, 0},
    };
    for (const Case& c : cases) {
        const QList<InitialStock::Row> rows = InitialStock::load(db(), c.typed);
        EXPECT_EQ(rowOf(rows, A).itemId == A, c.listsA) << c.typed.toStdString();
        EXPECT_EQ(rowOf(rows, B).itemId == B, c.listsB) << c.typed.toStdString();
        if (c.all >= 0)
            EXPECT_EQ(rows.size(), c.all) << c.typed.toStdString();
    }
}
