/*
 * Checks the ledger that build() makes for one item and a range of dates: an opening row, a row
 * for each counted bill line and a total. The tests write items and bills into the fixture's
 * database, build a ledger and compare its rows as text through figures(). Tests that share the
 * history() bills call it first, as it also closes January. Closing balances are held against
 * tblTimeStock too, after a rebuild of that table. items(), which picks item ids by number and
 * movement, is tested on the same data.
 */
#include "common/stockbooks/PeriodClose.h"
#include "common/stockbooks/StockRebuild.h"
#include "modules/report/detail/StockLedger.h"
#include "tests/modules/report/ReportFixture.h"

namespace {

using reporttest::Line;
using namespace stockledger;

const QDate kFebFirst(2026, 2, 1);
const QDate kFebLast(2026, 2, 28);
// The empty receipt and issue cells of a row, as figures() joins them.
const QString kNoMovement(7, QLatin1Char(' '));

// Item 01 begins with 5 in stock and moves in January, over a closed January, and in February.
class StockLedgerTest : public reporttest::ReportFixture {
protected:
    // Item 01 ends January with 5 + 10 - 4 = 11 for 50 + 120 - 40 = 130; February takes it to 9, 8
    // and 5, the March receipt to 11. Item 010 has no initial balance, so its single issue leaves
    // -1.
    void history()
    {
        addItem(1, QStringLiteral("01"));
        addItem(2, QStringLiteral("010"));
        addItem(3, QStringLiteral("02"));
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (1, 5, 50)"));
        addBill(1, 1, QStringLiteral("2026-01-10"), {{1, 10, 12, 120}});
        addBill(2, 3, QStringLiteral("2026-01-20"), {{1, 4, 10, 40}, {2, 1, 1, 1}});
        addBill(3, 1, QStringLiteral("2026-02-03"), {{1, -2, 12, -24}});   // a red receipt
        addBill(4, 5, QStringLiteral("2026-02-15"), {{1, -1, 10, -10}});   // a stock-count loss
        addBill(5, 3, QStringLiteral("2026-02-20"), {{1, 3, 10, 30}});
        addBill(6, 3, QStringLiteral("2026-02-21"), {{1, 99, 1, 99}}, 1);  // cancelled
        addBill(7, 9, QStringLiteral("2026-02-22"), {{1, 50, 1, 50}});     // a transfer moves no stock
        addBill(8, 1, QStringLiteral("2026-03-02"), {{1, 6, 11, 66}});
        // Comes after the last addBill() so that it reaches all the bills, and before the close.
        db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1"));
        // Types 4 and 5 get the same year and month that close() is given below; keep them in
        // step.
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QStringLiteral("2026"), 4});
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QStringLiteral("1"), 5});
        // An empty text means the close succeeded. ASSERT_EQ returns from the function it stands
        // in, so history() has to stay void.
        ASSERT_EQ(PeriodClose::close(db(), {2026, 1}), QString());
    }
    // Kind, quantities and the balance of each row, as the grid shows them.
    static QStringList figures(const Ledger& ledger)
    {
        QStringList shown;
        // Empty cells keep their separators: six empty cells between the kind and the balance give
        // seven spaces, and three before an issue give four.
        for (const QStringList& row : ledger.rows)
            shown << QStringList{row.at(Kind), row.at(InQty), row.at(InPrice), row.at(InAmount), row.at(OutQty),
                                 row.at(OutPrice), row.at(OutAmount), row.at(BalanceQty), row.at(BalancePrice),
                                 row.at(BalanceAmount)}.join(QLatin1Char(' '));
        return shown;
    }
};

TEST_F(StockLedgerTest, OpeningRunningBalanceAndClosingFollowTheHandFigures)
{
    history();
    // A balance price is amount over quantity: 130 / 11 = 11.82, then 106 / 9 = 11.78. The red
    // receipt and the count loss stay in the receipt columns with their sign, so the total there
    // is -2 - 1 = -3 for -34.
    const Ledger february = build(db(), 1, kFebFirst, kFebLast, 2);
    EXPECT_EQ(figures(february), (QStringList{
                                     "期初余额" + QString(7, QLatin1Char(' ')) + "11 11.82 130",
                                     "采购入库单 -2 12 -24    9 11.78 106",
                                     "盘点单 -1 10 -10    8 12 96",
                                     "生产领料单    3 10 30 5 13.2 66",
                                     "本期合计 -3 11.33 -34 3 10 30 5 13.2 66",
                                 }));
    // The opening row stands for no bill, hence the id 0, and is dated on the first day of the
    // range; the total takes the last day.
    const QStringList& opening = february.rows.first();
    EXPECT_EQ(opening.at(BillId), QStringLiteral("0"));
    EXPECT_EQ(opening.at(Date), QStringLiteral("2026-02-01"));
    EXPECT_EQ(opening.at(Unit), QStringLiteral("个"));
    EXPECT_EQ(february.rows.at(1).at(BillId), QStringLiteral("3"));
    EXPECT_EQ(february.rows.at(1).at(BillNo), QStringLiteral("B0003"));
    EXPECT_EQ(february.rows.last().at(Date), QStringLiteral("2026-02-28"));
    EXPECT_EQ(february.item.number, QStringLiteral("01"));

    // Over the whole year the closing is what the current stock holds.
    const Ledger year = build(db(), 1, QDate(2026, 1, 1), QDate(2026, 12, 31), 2);
    EXPECT_EQ(year.rows.first().at(BalanceQty), QStringLiteral("5"));
    // Opening and total, plus bills 1 to 5 and 8; the cancelled bill and the transfer give no row.
    EXPECT_EQ(year.rows.size(), 2 + 6);
    StockRebuild::rebuild(db());
    EXPECT_EQ(year.rows.last().at(BalanceQty),
              db().scalar(QStringLiteral("SELECT sum(fqty) FROM tblTimeStock WHERE fitemid = 1")).toString());
    EXPECT_EQ(year.rows.last().at(BalanceQty), QStringLiteral("11"));
}

// One rule for the opening and the lines, the current stock's: one range's closing is the
// next one's opening, and kinds that the current stock leaves out count nowhere.
TEST_F(StockLedgerTest, TheLinesCountWhatTheOpeningCounts)
{
    addItem(1, QStringLiteral("01"));
    int id = 0;
    // Of the ten kinds only 1, 3 and 5 show up. 31 January leaves 2 - 2 + 2 = 2 as the opening,
    // and each February day adds 2, which closes on 6.
    for (const char* date : {"2026-01-31", "2026-02-01", "2026-02-28"})
        for (int kind = 0; kind <= 9; ++kind)
            addBill(++id, kind, QLatin1String(date), {{1, 2, 1, 2}});
    // Each date: purchase 2 in, requisition 2 out, count 2 in: 2 more in stock.
    const struct {
        const char* what;
        QDate begin;
        QDate end;
        QStringList expected;
    } cases[] = {
        {"February: the last day of January in the opening, both ends in the range", kFebFirst, kFebLast,
         {"期初余额" + kNoMovement + "2 1 2", "采购入库单 2 1 2    4 1 4", "生产领料单    2 1 2 2 1 2", "盘点单 2 1 2    4 1 4",
          "采购入库单 2 1 2    6 1 6", "生产领料单    2 1 2 4 1 4", "盘点单 2 1 2    6 1 6", "本期合计 8 1 8 4 1 4 6 1 6"}},
        {"March opens on February's closing", QDate(2026, 3, 1), QDate(2026, 3, 31),
         {"期初余额" + kNoMovement + "6 1 6", "本期合计" + kNoMovement + "6 1 6"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(figures(build(db(), 1, c.begin, c.end, 2)), c.expected) << c.what;
    StockRebuild::rebuild(db());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT sum(fqty) FROM tblTimeStock WHERE fitemid = 1")).toDouble(), 6.0);
    // The item has 4 in stock on these days, but stock alone does not make it moved; its bills lie
    // just outside both ends.
    EXPECT_EQ(items(db(), ItemQuery{QString(), QString(), true, QDate(2026, 2, 2), QDate(2026, 2, 27)}), QList<qint64>())
        << "nothing of the stock's kinds moved in between";
}

TEST_F(StockLedgerTest, AnItemWithoutMovementsShowsEmptyOpeningAndTotal)
{
    addItem(1, QStringLiteral("01"));
    const Ledger ledger = build(db(), 1, kFebFirst, kFebLast, 2);
    // Zero figures are shown as empty cells, so only the nine separators follow the kind.
    EXPECT_EQ(figures(ledger), (QStringList{"期初余额" + QString(9, QLatin1Char(' ')), "本期合计" + QString(9, QLatin1Char(' '))}));
    // An unknown item id still yields an opening row, only without a unit.
    const Ledger gone = build(db(), 4711, kFebFirst, kFebLast, 2);
    EXPECT_FALSE(gone.item.found);
    EXPECT_EQ(gone.rows.first().at(Unit), QString());
}

TEST_F(StockLedgerTest, ItemListsTakeTheBoundsLiterallyAndCanLeaveOutTheUnmoved)
{
    history();
    addItem(4, QStringLiteral("0101"));
    addItem(5, QStringLiteral("0'1"));
    // An empty bound is open, and a bound is no prefix: up to 01 leaves out 010, up to 010 leaves
    // out 0101. Ids come in the order of the numbers, where the apostrophe sorts before 1. Item
    // 010 moved only in January, so movedOnly drops it.
    const struct {
        const char* from;
        const char* to;
        bool movedOnly;
        QList<qint64> ids;
    } cases[] = {
        {"", "", false, {5, 1, 2, 4, 3}},
        {"01", "01", false, {1}},
        {"", "010", false, {5, 1, 2}},
        {"0'1", "0'1", false, {5}},
        {"", "", true, {1}},
    };
    for (const auto& c : cases) {
        const ItemQuery query{QLatin1String(c.from), QLatin1String(c.to), c.movedOnly, kFebFirst, kFebLast};
        EXPECT_EQ(items(db(), query), c.ids) << c.from << ".." << c.to;
    }
}

// Ledgers built on two connections at once, one inside the other's reading, keep apart.
TEST_F(StockLedgerTest, TwoConnectionsBuildingAtOnceBothGetTheirOwnLedger)
{
    history();
    const db::ConnectionPtr other = openAnother();
    // Both ledgers are first built with no reading open, as the measure for the nested ones.
    const QStringList alone1 = figures(build(db(), 1, kFebFirst, kFebLast, 2));
    const QStringList alone2 = figures(build(*other, 2, QDate(2026, 1, 1), kFebLast, 2));
    QStringList during;
    int rows = 0;
    // ORDER BY puts item 1 first, and the comparisons below rely on that: they take the first pass
    // only.
    db().forEachRow(QStringLiteral("SELECT fitemid FROM icitem WHERE fitemid IN (1, 2) ORDER BY fitemid"), {},
                    [&](const db::RowView& row) {
                        ++rows;
                        during << figures(build(*other, 2, QDate(2026, 1, 1), kFebLast, 2));
                        // Builds on the very connection whose rows are still being read.
                        during << figures(build(db(), row.integer(0), kFebFirst, kFebLast, 2));
                    });
    ASSERT_EQ(rows, 2);
    EXPECT_EQ(during.mid(0, alone2.size()), alone2);
    EXPECT_EQ(during.mid(alone2.size(), alone1.size()), alone1);
    // Nothing in and 1 out for 1: the balance is -1 for -1, and its price stays 1.
    EXPECT_EQ(alone2.last(), QStringLiteral("本期合计    1 1 1 -1 1 -1"));
}

} // namespace
