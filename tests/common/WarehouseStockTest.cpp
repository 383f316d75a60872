/*
 * Checks the quantities kept per item and warehouse against sums worked out by hand. Bills go in
 * through add(), which writes only the bill; the warehouse table changes when a rebuild, a posting
 * statement or a save of initial stock is run. Most checks then compare table(), the stored rows,
 * with WarehouseStock::rebuilt(), the same figures derived from the history, so the incremental
 * and the full way have to agree. addMonth() is the shared starting point, and it ends at X 8 in
 * A, X 7 in B and Y 5 in A.
 */
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "tests/common/StockBooksFixture.h"

namespace {

constexpr qint64 A = 801;
constexpr qint64 B = 802;
constexpr int Receipt = 1, Sale = 4, Count = 5, OtherIn = 7, OtherOut = 8, Transfer = 9;

// Two warehouses, A the default, and the first two goods items of the set as X and Y.
class WarehouseStockTest : public StockBooksFixture {
protected:
    void SetUp() override
    {
        StockBooksFixture::SetUp();
        // The set's own warehouses are replaced, so that the ids 801 and 802 used as A and B are
        // the ones that exist.
        db().execute(QStringLiteral("DELETE FROM tblStock"));
        db().execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (801, 'A', '甲仓'), (802, 'B', '乙仓')"));
        // The item ids are read from the set instead of being fixed, which needs at least two rows
        // in icitem.
        const db::Recordset goods = db().query(QStringLiteral("SELECT fitemid FROM icitem ORDER BY fitemid LIMIT 2"));
        X = goods.rows().at(0).at(0).toLongLong();
        Y = goods.rows().at(1).at(0).toLongLong();
    }

    void addInitialIn(qint64 item, double qty, double amount, const QVariant& warehouse)
    {
        // The price is a plain division, so the quantity must not be 0. A NULL warehouse means
        // that the row names none and counts for the default.
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, fprice, famount, fmemory, fstockid) VALUES (?, ?, ?, ?, '', ?)"),
                     {item, qty, amount / qty, amount, warehouse});
    }

    qint64 add(int kind, int day, double qty, qint64 from, qint64 to = 0, int cancelled = 0)
    {
        Bill bill;
        bill.kind = kind;
        bill.date = QDate(2024, 1, day);
        // A negative quantity marks the bill red, except for a count, where it is an ordinary
        // loss: a transfer of -3 is red, a count of -2 is not.
        bill.red = qty < 0 && kind != Count ? 1 : 0;
        bill.warehouse = int(from);
        bill.toWarehouse = int(to);
        bill.cancelled = cancelled;
        // The line has no amount, so bills from here move quantities and leave the item's value as
        // the initial rows set it.
        bill.lines = {Line{X, qty, QVariant()}};
        return addBill(bill);
    }

    // The month of case work: X opens with 10 in A, Y with 5 in no warehouse (the default).
    void addMonth()
    {
        addInitialIn(X, 10, 20, A);
        addInitialIn(Y, 5, 15, QVariant());
        add(Sale, 3, 4, A);                 // A 6
        add(OtherOut, 4, 1, B);             // B -1
        add(Transfer, 5, 3, A, B);          // A 3, B 2
        add(Transfer, 6, -3, A, B);         // a red transfer gives it back: A 6, B -1
        add(OtherIn, 7, 10, B);             // B 9
        add(OtherIn, 8, 2, 0);              // no warehouse: A 8
        add(OtherOut, 9, 100, A, 0, 1);     // cancelled
        add(Count, 10, -2, B);              // B 7
        add(Receipt, 11, 0, A);             // a line of nothing leaves nothing
    }

    WarehouseStock::Quantities table() { return WarehouseStock::current(db()); }

    qint64 X = 0;
    qint64 Y = 0;
};

TEST_F(WarehouseStockTest, RebuildKeepsEachWarehouseAndTheCompanyTotalAgrees)
{
    addMonth();
    // The empty second argument leaves out the progress callback. The third is the warehouse that
    // takes whatever names none, here Y's opening 5 and the receipt of 2.
    StockRebuild::rebuild(db(), {}, A);
    const WarehouseStock::Quantities expected{{{X, A}, 8}, {{X, B}, 7}, {{Y, A}, 5}};
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(WarehouseStock::rebuilt(db(), A), expected);
    // The company: 10 - 4 - 1 + 10 + 2 - 2, transfers moving nothing.
    EXPECT_DOUBLE_EQ(stockQty(X), 15);
    // Both sides are 20: 8 + 7 + 5 by warehouse, and 15 for X with 5 for Y by item.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT sum(fqty) FROM tblWarehouseStock")),
                     number(QStringLiteral("SELECT sum(fqty) FROM tblTimeStock")));
}

TEST_F(WarehouseStockTest, WithoutAllKindsTheirBillsAreIgnoredAndNoWarehouseIsKept)
{
    addMonth();
    // A row of 42 matches nothing in the history, so finding it afterwards shows that the rebuild
    // left this table alone.
    db().execute(QStringLiteral("INSERT INTO tblWarehouseStock (fitemid, fstockid, fqty) VALUES (?, ?, 42)"), {X, B});
    // A default warehouse of 0 turns the warehouse bookkeeping off, and with it the counting of
    // the additional bill kinds.
    StockRebuild::rebuild(db(), {}, 0);
    // 10 opening, the count's 2 lost: sales, other receipts and issues count for nothing.
    EXPECT_DOUBLE_EQ(stockQty(X), 8);
    // The value is the opening 20 unchanged, because the lines of the month carry no amounts.
    EXPECT_DOUBLE_EQ(stockAmount(X), 20);
    EXPECT_EQ(table(), (WarehouseStock::Quantities{{{X, B}, 42}}));
}

TEST_F(WarehouseStockTest, PostingABillAndTakingItBackKeepTheTableEqualToItsRebuild)
{
    addMonth();
    StockRebuild::rebuild(db(), {}, A);
    // Each expected state starts from X 8 in A, X 7 in B and Y 5 in A. A place that reaches 0 has
    // no entry: moving 7 out of B empties it, and the loss of 8 does the same to A.
    struct Case { const char* what; int kind; double qty; qint64 from; qint64 to; WarehouseStock::Quantities after; };
    const Case cases[] = {
        {"a sale from B", Sale, 2, B, 0, {{{X, A}, 8}, {{X, B}, 5}, {{Y, A}, 5}}},
        {"a transfer from B to A", Transfer, 7, B, A, {{{X, A}, 15}, {{Y, A}, 5}}},
        {"a red transfer from A to B", Transfer, -1.5, A, B, {{{X, A}, 9.5}, {{X, B}, 5.5}, {{Y, A}, 5}}},
        {"an other receipt into no warehouse", OtherIn, 0.25, 0, 0, {{{X, A}, 8.25}, {{X, B}, 7}, {{Y, A}, 5}}},
        {"a count loss in A", Count, -8, A, 0, {{{X, B}, 7}, {{Y, A}, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bill is stored first, because the posting is given only its id, a sign and the
        // default warehouse.
        const qint64 id = add(c.kind, 20, c.qty, c.from, c.to);
        const db::Connection::Statement post = WarehouseStock::posting(id, 1, A);
        // Sign 1 applies the bill. The red transfer of -1.5 from A to B runs backwards: A goes
        // from 8 to 9.5 and B from 7 to 5.5.
        db().execute(post.sql, post.params);
        EXPECT_EQ(table(), c.after);
        EXPECT_EQ(table(), WarehouseStock::rebuilt(db(), A));
        const db::Connection::Statement undo = WarehouseStock::posting(id, -1, A);
        db().execute(undo.sql, undo.params);
        // The bill has to be cancelled as well, since the rebuild reads bills and would otherwise
        // still count it. Table and history are then back at the starting point for the next case.
        db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = ?"), {id});
        EXPECT_EQ(table(), WarehouseStock::rebuilt(db(), A));
    }
}

TEST_F(WarehouseStockTest, InitialStockMovesToTheWarehouseItIsGiven)
{
    addMonth();
    StockRebuild::rebuild(db(), {}, A);
    InitialStock::Row x{.itemId = X, .qty = 12, .price = 2, .amount = 24};
    x.warehouse = B;
    InitialStock::Row y{.itemId = Y, .qty = 7, .price = 3, .amount = 21};
    InitialStock::save(db(), {x, y}, A);
    // X's 10 leave A and 12 come into B; Y stays in the default warehouse.
    const WarehouseStock::Quantities expected{{{X, A}, -2}, {{X, B}, 19}, {{Y, A}, 7}};
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(WarehouseStock::rebuilt(db(), A), expected);
    // The company had 15 of X; taking out the old opening of 10 and adding 12 gives 17.
    EXPECT_DOUBLE_EQ(stockQty(X), 17);
    // Y is loaded with warehouse 0 and not A: the default is used for counting but is not written
    // into the row.
    for (const InitialStock::Row& row : InitialStock::load(db(), QString()))
        if (row.itemId == X || row.itemId == Y)
            EXPECT_EQ(row.warehouse, row.itemId == X ? B : 0);
}

// Rows of one item in two warehouses: the quantities go each to its warehouse, the company
// holds their sum at the summed amount, and each stored row carries its quantity at the
// item's unit cost, the larger row taking the cent rounding leaves. A row of nothing is
// dropped, two rows of one warehouse are summed.
TEST_F(WarehouseStockTest, AnItemOpensInSeveralWarehousesAtOneValue)
{
    struct Case {
        const char* what;
        QList<InitialStock::Row> rows;
        WarehouseStock::Quantities places;
        double qty, amount;
        QList<double> storedAmounts;   // in the order of the rows kept
    };
    using R = InitialStock::Row;
    // The unit cost is the summed amount over the summed quantity. 45 over 15 is 3, giving 30 and
    // 15 whatever the rows said. 1.00 over 3 gives the single piece 0.33, and the row of 2 takes
    // the remaining 0.67.
    const Case cases[] = {
        {"10 in A and 5 in B for 45.00", {R{.itemId = X, .qty = 10, .price = 2, .amount = 20, .warehouse = A},
                                          R{.itemId = X, .qty = 5, .price = 5, .amount = 25, .warehouse = B}},
         {{{X, A}, 10}, {{X, B}, 5}}, 15, 45, {30, 15}},
        {"1 in A and 2 in B for 1.00", {R{.itemId = X, .qty = 1, .amount = 1, .warehouse = A},
                                        R{.itemId = X, .qty = 2, .warehouse = B}},
         {{{X, A}, 1}, {{X, B}, 2}}, 3, 1, {0.33, 0.67}},
        {"1 and 1 for 0.05: 0.025 is 0.03, the first takes what is left", {R{.itemId = X, .qty = 1, .amount = 0.05, .warehouse = B},
                                                                           R{.itemId = X, .qty = 1, .warehouse = A}},
         {{{X, A}, 1}, {{X, B}, 1}}, 2, 0.05, {0.02, 0.03}},
        {"B named twice, a row of nothing in A", {R{.itemId = X, .qty = 4, .amount = 12, .warehouse = B},
                                                  R{.itemId = X, .qty = 0, .warehouse = A},
                                                  R{.itemId = X, .qty = 2, .amount = 3, .warehouse = B}},
         {{{X, B}, 6}}, 6, 15, {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // clear() does not cover this table, and rows of the previous case would appear in the
        // comparison.
        db().execute(QStringLiteral("DELETE FROM tblWarehouseStock"));
        InitialStock::save(db(), c.rows, A);
        EXPECT_EQ(table(), c.places);
        EXPECT_EQ(WarehouseStock::rebuilt(db(), A), c.places);
        EXPECT_DOUBLE_EQ(stockQty(X), c.qty);
        EXPECT_NEAR(stockAmount(X), c.amount, 1e-9);
        QList<double> stored;
        // With the last argument true the rows come back one per warehouse, as stored; the call
        // further down leaves it out and gets the item's total.
        for (const InitialStock::Row& row : InitialStock::load(db(), QString(), true))
            if (row.itemId == X)
                stored << row.amount;
        // The sizes have to match before the loop indexes both lists. In the last case three rows
        // go in and one comes back.
        ASSERT_EQ(stored.size(), c.storedAmounts.size());
        for (int i = 0; i < stored.size(); ++i)
            EXPECT_NEAR(stored.at(i), c.storedAmounts.at(i), 1e-9);
        const QList<InitialStock::Row> company = InitialStock::load(db(), QString());
        const auto x = std::find_if(company.begin(), company.end(), [this](const InitialStock::Row& r) { return r.itemId == X; });
        EXPECT_DOUBLE_EQ(x->qty, c.qty);
        EXPECT_NEAR(x->amount, c.amount, 1e-9);
    }
}

} // namespace
