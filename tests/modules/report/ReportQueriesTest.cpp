/*
 * Checks the rows of the bill summary, the movement detail and the stock-level report against
 * figures worked out by hand. Each test stores items, bills or stock through the fixture, calls
 * the report's read directly, without a window, and compares the cells as text. A blank cell
 * stands for a zero or missing figure, and when there is a total it is the last row. Sizes are
 * asserted before rows are indexed, since reading past the end of a list would stop the whole run.
 */
#include "modules/report/BillSumReport.h"
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/NoticeReport.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/RelayedClerk.h"

namespace {

using reporttest::Line;

// Holds the sample month and short ways to run the bill summary and to read one column. january()
// uses fixed ids, items 1 to 4 and bills 1 to 7, so a test calls it once and numbers its own
// additions from item 5 and bill 8.
class ReportQueriesTest : public reporttest::ReportFixture {
protected:
    // A January of hand-worked movements over items 0%1, 01, 010 and 02.
    void january()
    {
        // Ids do not follow the order of the codes: 0%1 has id 4 yet is expected as the first row,
        // which shows that rows are sorted by code.
        addItem(1, QStringLiteral("01"));
        addItem(2, QStringLiteral("010"));
        addItem(3, QStringLiteral("02"));
        addItem(4, QStringLiteral("0%1"));
        // Kinds 1 and 7 count as received and 3 as issued, while 9 is a transfer that the bill
        // summary leaves out. Bill 4 brings an amount of 8 with no quantity. Bill 5 lies a day
        // past January and bill 6 is cancelled, with figures large enough to show at once if
        // either slipped into a total.
        addBill(1, 1, QStringLiteral("2026-01-05"), {{1, 4, 2.5, 10}, {2, 3, 3, 9}});
        addBill(2, 3, QStringLiteral("2026-01-10"), {{1, 1, 2.5, 2.5}});
        addBill(3, 1, QStringLiteral("2026-01-12"), {{3, 5, QVariant(), QVariant()}});
        addBill(4, 7, QStringLiteral("2026-01-15"), {{4, 0, 0, 8}});
        addBill(5, 1, QStringLiteral("2026-02-01"), {{1, 100, 1, 100}});
        addBill(6, 1, QStringLiteral("2026-01-20"), {{1, 50, 1, 50}}, 1);
        addBill(7, 9, QStringLiteral("2026-01-21"), {{1, 7, 1, 7}});
    }
    ReportRows billSum(const CodeRange& codes = {}, int quantityDecimals = 2)
    {
        return billsum::read(db(), {QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), codes, quantityDecimals, 2});
    }
    // Reads one column of the data rows and leaves out the total row, so expected lists name only
    // real lines. It serves for bill numbers as well as codes.
    static QStringList codes(const ReportRows& rows, int column)
    {
        QStringList list;
        for (int i = 0; i < rows.dataRowCount(); ++i)
            list << rows.rows.at(i).at(column);
        return list;
    }
};

TEST_F(ReportQueriesTest, BillSumTotalsPricesAndBlanksMatchTheHandFigures)
{
    january();
    const ReportRows rows = billSum();
    ASSERT_TRUE(rows.hasTotal);
    // The total price is the total amount over the total quantity, not a mean of the prices: 10 +
    // 9 + 8 = 27 over 4 + 3 + 5 = 12 gives 2.25. The 8 without a quantity and the 5 without an
    // amount both take part.
    const QList<QStringList> expected{
        // code, name, model, unit, in qty / price / amount, out qty / price / amount
        {"", "0%1", "物料0%1", "M-0%1", "个", "", "", "8", "", "", ""},                 // zero quantity: no price
        {"", "01", "物料01", "M-01", "个", "4", "2.5", "10", "1", "2.5", "2.5"},
        {"", "010", "物料010", "M-010", "个", "3", "3", "9", "", "", ""},
        {"", "02", "物料02", "M-02", "个", "5", "", "", "", "", ""},                      // null amount reads as 0
        {"", "合计", "", "", "", "12", "2.25", "27", "1", "2.5", "2.5"},
    };
    ASSERT_EQ(rows.rows.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows.rows.at(i), expected.at(i)) << "row " << i;
}

TEST_F(ReportQueriesTest, CodeRangesMatchCodesLiterally)
{
    january();
    // A quote would end an SQL text literal, and % and _ are wildcards to LIKE, so these codes
    // show whether a range is matched character by character. Spaces around an end are dropped.
    // The upper end also takes in the codes that begin with it, so 01 to 01 gives 01 and 010. A
    // lower end of _ finds nothing, as every code here starts with 0, which sorts before it.
    addItem(5, QStringLiteral("0'1"));
    addBill(8, 1, QStringLiteral("2026-01-02"), {{5, 1, 1, 1}});
    const struct {
        CodeRange range;
        QStringList codes;
        QString description;
    } cases[] = {
        {CodeRange(QStringLiteral(" 01 "), QStringLiteral("01")), {"01", "010"}, "01--01"},
        {CodeRange(QStringLiteral("0%1"), QStringLiteral("0%1")), {"0%1"}, "0%1--0%1"},
        {CodeRange(QString(), QStringLiteral("0%")), {"0%1"}, " 小于等于0%"},
        {CodeRange(QStringLiteral("0'1"), QStringLiteral("0'1")), {"0'1"}, "0'1--0'1"},
        {CodeRange(QStringLiteral("010"), QString()), {"010", "02"}, " 大于等于010"},
        {CodeRange(QStringLiteral("_"), QString()), {}, " 大于等于_"},
        {CodeRange(), {"0%1", "0'1", "01", "010", "02"}, " 全部"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(billSum(c.range), billsum::Code), c.codes) << c.description.toStdString();
        EXPECT_EQ(c.range.description(), c.description);
    }
}

// 2.5 and 3.5 shown whole are 3 and 4, half away from zero, and total 7: 12 / 7 is 1.71 each.
TEST_F(ReportQueriesTest, BillSumRoundsQuantitiesHalfAwayFromZeroBeforeTotalling)
{
    addItem(1, QStringLiteral("01"));
    addItem(2, QStringLiteral("02"));
    // The figures tell the possible roundings apart: totalling first gives 6 and a price of 2, and
    // rounding halves to the even digit gives 2 + 4 = 6 as well. Only 3 + 4 = 7 leads to 1.71.
    addBill(1, 1, QStringLiteral("2026-01-05"), {{1, 2.5, 1, 5}, {2, 3.5, 1, 7}});
    const ReportRows rows = billSum({}, 0);
    EXPECT_EQ(rows.rows.at(0).at(billsum::InQty), QStringLiteral("3"));
    EXPECT_EQ(rows.rows.at(1).at(billsum::InQty), QStringLiteral("4"));
    EXPECT_EQ(rows.rows.at(2).at(billsum::InQty), QStringLiteral("7"));
    EXPECT_EQ(rows.rows.at(2).at(billsum::InPrice), QStringLiteral("1.71"));
}

TEST_F(ReportQueriesTest, AnEmptyRangeGivesNoTotalRow)
{
    january();
    // The range begins after it ends. January's bills lie between the two dates, so an empty
    // result also shows that the ends are not swapped.
    const ReportRows rows = billsum::read(db(), {QStringLiteral("2026-03-01"), QStringLiteral("2026-01-01"), {}, 2, 2});
    EXPECT_TRUE(rows.rows.isEmpty());
    EXPECT_FALSE(rows.hasTotal);
}

TEST_F(ReportQueriesTest, MovementDetailOfOneItemSplitsReceiptsAndIssues)
{
    january();
    // Unlike a code range, exactCode takes the one item alone, so 010 stays out; the spaces around
    // it are dropped here too. From column 8 on come two groups of unit, quantity, price and
    // amount, first for the receipt and then for the issue.
    movementdetail::Query query{.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-01-31"),
                                .exactCode = QStringLiteral(" 01 ")};
    ReportRows rows = movementdetail::read(db(), query);
    ASSERT_EQ(rows.rows.size(), 4);   // receipt, issue, transfer, 合计: not 010, not the cancelled bill
    EXPECT_EQ(rows.rows.at(0).mid(0, 5), (QStringList{"1", "2026-01-05", "B0001", "采购入库单", "01"}));
    EXPECT_EQ(rows.rows.at(0).mid(8), (QStringList{"个", "4", "2.5", "10", "", "", "", ""}));
    EXPECT_EQ(rows.rows.at(1).mid(8), (QStringList{"", "", "", "", "个", "1", "2.5", "2.5"}));
    EXPECT_EQ(rows.rows.at(2).mid(8), QStringList(8));   // a transfer moves nothing here
    EXPECT_EQ(rows.rows.at(3).at(movementdetail::Date), QStringLiteral("合计"));
    EXPECT_EQ(rows.rows.at(3).mid(8), (QStringList{"", "4", "2.5", "10", "", "1", "2.5", "2.5"}));

    // A report that shows a transfer as received and issued gives it two rows.
    query.receiptKinds << 9;
    // With kind 9 in both lists the transfer adds to both sides. In: 4 + 7 = 11 for 10 + 7 = 17,
    // which is 1.545 and shows as 1.55. Out: 1 + 7 = 8 for 2.5 + 7 = 9.5, which is 1.1875 and
    // shows as 1.19.
    query.issueKinds << 9;
    rows = movementdetail::read(db(), query);
    ASSERT_EQ(rows.rows.size(), 5);
    EXPECT_EQ(rows.rows.at(2).mid(0, 4), rows.rows.at(3).mid(0, 4));
    EXPECT_EQ(rows.rows.at(2).mid(8), (QStringList{"个", "7", "1", "7", "", "", "", ""}));
    EXPECT_EQ(rows.rows.at(3).mid(8), (QStringList{"", "", "", "", "个", "7", "1", "7"}));
    EXPECT_EQ(rows.rows.at(4).mid(8), (QStringList{"", "11", "1.55", "17", "", "8", "1.19", "9.5"}));
}

// 1,000,000 received at 3 are 3,000,000, and 10,000,000,000 more at 3 are 30,000,000,000: each
// figure reads in its digits, the 合计 too (10,001,000,000 for 30,003,000,000).
TEST_F(ReportQueriesTest, MovementDetailShowsLargeRoundFiguresInTheirDigits)
{
    addItem(1, QStringLiteral("01"));
    addBill(11, 1, QStringLiteral("2026-01-19"), {{1, 1000000, 3, 3000000}});
    // Written as doubles because these values do not fit a 32-bit int. A number turned to text
    // with six significant digits would read 1e+10 here.
    addBill(12, 1, QStringLiteral("2026-01-20"), {{1, 10000000000.0, 3, 30000000000.0}});
    const ReportRows rows = movementdetail::read(db(), {.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-01-31"),
                                                        .exactCode = QStringLiteral("01")});
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows.at(0).mid(9, 3), (QStringList{"1000000", "3", "3000000"}));
    EXPECT_EQ(rows.rows.at(1).mid(9, 3), (QStringList{"10000000000", "3", "30000000000"}));
    EXPECT_EQ(rows.rows.at(2).mid(9, 3), (QStringList{"10001000000", "3", "30003000000"}));
}

TEST_F(ReportQueriesTest, MovementDetailOverMonthsKeepsTheDateOrderToBothEndsOfTheRange)
{
    // Bills 11 and 17 lie one day outside either end and must not appear. Bill 16, at 23:59 on the
    // last day, must, so the end date covers its whole day. Bill 18 is stored last but belongs in
    // February, which shows that the order comes from the date and not the id. In: 3 + 4 + 8 + 5 +
    // 6 = 26.
    addItem(1, QStringLiteral("01"));
    addBill(11, 1, QStringLiteral("2026-01-19"), {{1, 2, 1, 2}});
    addBill(12, 1, QStringLiteral("2026-01-20"), {{1, 3, 1, 3}});
    addBill(13, 3, QStringLiteral("2026-01-31 18:00"), {{1, 1, 1, 1}});
    addBill(14, 1, QStringLiteral("2026-02-01"), {{1, 4, 1, 4}});
    addBill(15, 1, QStringLiteral("2026-03-31"), {{1, 5, 1, 5}});
    addBill(16, 1, QStringLiteral("2026-03-31 23:59"), {{1, 6, 1, 6}});
    addBill(17, 1, QStringLiteral("2026-04-01"), {{1, 7, 1, 7}});
    addBill(18, 1, QStringLiteral("2026-02-15"), {{1, 8, 1, 8}});
    const movementdetail::Query query{.beginDate = QStringLiteral("2026-01-20"), .endDate = QStringLiteral("2026-03-31")};
    const ReportRows rows = movementdetail::read(db(), query);
    EXPECT_EQ(codes(rows, movementdetail::BillNo), (QStringList{"B0012", "B0013", "B0014", "B0018", "B0015", "B0016"}));
    ASSERT_EQ(rows.rows.size(), 7);
    EXPECT_EQ(rows.rows.at(6).mid(8), (QStringList{"", "26", "1", "26", "", "1", "1", "1"}));
}

// A year and a half of lines: on both sides of the new year and at both ends of the range, in
// date order. A server is asked once a year of the range, since each statement scans every
// line of the set; a file a month at a time.
TEST_F(ReportQueriesTest, MovementDetailOverAYearsEndKeepsTheDateOrderAndAsksAServerOnceAYear)
{
    // Bills 21 and 28 fall a day outside the range. Bill 23 stands in the last minute of 2025 and
    // bill 24 on the next day, so a line lost or doubled where two years meet would show.
    addItem(1, QStringLiteral("01"));
    addBill(21, 1, QStringLiteral("2025-07-14"), {{1, 1, 1, 1}});
    addBill(22, 1, QStringLiteral("2025-07-15"), {{1, 2, 1, 2}});
    addBill(23, 3, QStringLiteral("2025-12-31 23:59"), {{1, 1, 1, 1}});
    addBill(24, 1, QStringLiteral("2026-01-01"), {{1, 4, 1, 4}});
    addBill(25, 1, QStringLiteral("2026-06-30"), {{1, 5, 1, 5}});
    addBill(26, 1, QStringLiteral("2025-11-02"), {{1, 6, 1, 6}});
    addBill(27, 1, QStringLiteral("2026-12-31"), {{1, 7, 1, 7}});
    addBill(28, 1, QStringLiteral("2027-01-02"), {{1, 8, 1, 8}});
    const movementdetail::Query query{.beginDate = QStringLiteral("2025-07-15"), .endDate = QStringLiteral("2027-01-01")};
    const ReportRows rows = movementdetail::read(db(), query);
    EXPECT_EQ(codes(rows, movementdetail::BillNo), (QStringList{"B0022", "B0026", "B0023", "B0024", "B0025", "B0027"}));
    ASSERT_EQ(rows.rows.size(), 7);
    // In: 2 + 6 + 4 + 5 + 7 = 24 for 24; out: 1 for 1.
    EXPECT_EQ(rows.rows.at(6).mid(8), (QStringList{"", "24", "1", "24", "", "1", "1", "1"}));
    // Round trips are counted only when the set is on a server; on a file the test ends with the
    // rows checked.
    if (!onServer())
        return;
    testing_support::RelayedClerk far(setPath());
    const db::ConnectionPtr c = db::Connection::open(far.set());
    ASSERT_TRUE(c);
    // This first read is left out of the count, so that anything asked only once on a new
    // connection does not add to it.
    movementdetail::read(*c, query);
    const long before = far.relay().roundTrips();
    EXPECT_EQ(movementdetail::read(*c, query).rows, rows.rows);
    // 2025 from July, 2026, and the first day of 2027.
    EXPECT_EQ(far.relay().roundTrips() - before, 3);
}

TEST_F(ReportQueriesTest, MovementDetailListsTheChosenKindsAndCheckState)
{
    january();
    // A negative receipt of kind 5 for item 010, which the range 01 to 01 takes in. Bills 2 and 9
    // are then given status 1, the only two that the checked filter may list.
    addBill(9, 5, QStringLiteral("2026-01-25"), {{2, -2, 3, -6}});
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 1 WHERE finterid IN (2, 9)"));
    // Gives the bill number of each listed line, so B0001 comes twice: its lines for 01 and 010
    // are both in the range.
    const auto billsOf = [this](std::optional<QList<int>> kinds, bool checkedOnly) {
        movementdetail::Query query{.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-01-31"),
                                    .codes = CodeRange(QStringLiteral("01"), QStringLiteral("01"))};
        query.kinds = kinds;
        if (checkedOnly)
            query.bills.status = 1;
        const ReportRows rows = movementdetail::read(db(), query);
        QStringList bills;
        for (int i = 0; i < rows.dataRowCount(); ++i)
            bills << rows.rows.at(i).at(movementdetail::BillNo);
        return bills;
    };
    // The order of the kinds asked for does not matter, as lines still come by date. An empty list
    // of kinds finds nothing, whereas no list at all means every kind, the transfer B0007
    // included.
    EXPECT_EQ(billsOf(QList<int>{1, 5, 3}, false), (QStringList{"B0001", "B0001", "B0002", "B0009"}));
    EXPECT_EQ(billsOf(QList<int>{1, 5, 3}, true), (QStringList{"B0002", "B0009"}));
    EXPECT_EQ(billsOf(QList<int>{5}, false), QStringList{"B0009"});
    EXPECT_EQ(billsOf(QList<int>{}, false), QStringList());
    EXPECT_EQ(billsOf(std::nullopt, false), (QStringList{"B0001", "B0001", "B0002", "B0007", "B0009"}));
}

TEST_F(ReportQueriesTest, StockLevelsShowExcessShortfallAndStatusFilters)
{
    // Item 1 has its minimum above its maximum, so a stock of 7 is both 7 - 5 = 2 over and 10 - 7
    // = 3 short. A limit of 0 shows blank but still counts: item 2 is 5 over and item 3, at -3, is
    // 3 short. Item 5 has no stock row and is listed all the same.
    addItem(1, QStringLiteral("01"), 10, 5);
    addItem(2, QStringLiteral("02"), 0, 0);
    addItem(3, QStringLiteral("03"), 0, 10);
    addItem(4, QStringLiteral("04"), 2, 8);
    addItem(5, QStringLiteral("05"));
    // Without a limit there is nothing to exceed or fall short of on that side.
    addItem(6, QStringLiteral("06"));
    addItem(7, QStringLiteral("07"), 3, QVariant());
    addItem(8, QStringLiteral("08"), QVariant(), 4);
    setStock(1, 7);
    setStock(2, 5);
    setStock(3, -3);
    setStock(4, 5);
    setStock(6, 9);
    setStock(7, 20);
    setStock(8, -1);
    notice::Query all;
    all.totalExcessAndShortfall = true;
    all.quantityDecimals = 2;
    const ReportRows rows = notice::read(db(), all);
    ASSERT_EQ(rows.rows.size(), 9);
    // min, max, qty, excess, shortfall
    EXPECT_EQ(rows.rows.at(0).mid(notice::MinQty, 5), (QStringList{"10", "5", "7", "2", "3"}));
    EXPECT_EQ(rows.rows.at(1).mid(notice::MinQty, 5), (QStringList{"", "", "5", "5", ""}));
    EXPECT_EQ(rows.rows.at(2).mid(notice::MinQty, 5), (QStringList{"", "10", "-3", "", "3"}));
    EXPECT_EQ(rows.rows.at(3).mid(notice::MinQty, 5), (QStringList{"2", "8", "5", "", ""}));
    EXPECT_EQ(rows.rows.at(4).mid(notice::MinQty, 5), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(rows.rows.at(5).mid(notice::MinQty, 5), (QStringList{"", "", "9", "", ""}));
    EXPECT_EQ(rows.rows.at(6).mid(notice::MinQty, 5), (QStringList{"3", "", "20", "", ""}));
    EXPECT_EQ(rows.rows.at(7).mid(notice::MinQty, 5), (QStringList{"", "4", "-1", "", ""}));
    // The stock adds up to 7 + 5 - 3 + 5 + 9 + 20 - 1 = 42, the excess to 2 + 5 and the shortfall
    // to 3 + 3. Excess and shortfall are summed apart and do not cancel out.
    EXPECT_EQ(rows.rows.at(8).mid(notice::MinQty, 5), (QStringList{"", "", "42", "7", "6"}));
    EXPECT_EQ(rows.rows.at(0).at(notice::Unit), QStringLiteral("个"));

    // Item 01 is both short and over, yet is listed once when both are asked for. Items without
    // limits count as normal, even 08 with its stock of -1. With no state chosen there are no rows
    // and so no total.
    const struct {
        bool shortItems, overItems, normalItems;
        QStringList codes;
    } filters[] = {
        {true, true, false, {"01", "02", "03"}},
        {false, false, true, {"04", "05", "06", "07", "08"}},
        {true, false, false, {"01", "03"}},
        {false, false, false, {}},
    };
    for (const auto& f : filters) {
        notice::Query q;
        q.shortItems = f.shortItems;
        q.overItems = f.overItems;
        q.normalItems = f.normalItems;
        const ReportRows r = notice::read(db(), q);
        EXPECT_EQ(codes(r, notice::Code), f.codes);
        EXPECT_EQ(r.hasTotal, !f.codes.isEmpty());
    }
}

TEST_F(ReportQueriesTest, StockLevelsByBatchTotalEveryBatch)
{
    addItem(1, QStringLiteral("01"), 1, 100);
    addItem(2, QStringLiteral("010"), 1, 100);
    addItem(3, QStringLiteral("02"), 1, 100);
    // Each item has one batch. The range keeps 01 and 010 and leaves out 02, so the total is 3 + 4
    // = 7 and would be 12 if it ignored the range.
    setStock(1, 3, QStringLiteral("x"));
    setStock(2, 4, QStringLiteral("y"));
    setStock(3, 5, QStringLiteral("z"));
    notice::Query q;
    q.byBatch = true;
    q.codes = CodeRange(QStringLiteral("01"), QStringLiteral("01"));
    const ReportRows rows = notice::read(db(), q);
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows.at(0).at(notice::Batch), QStringLiteral("x"));
    EXPECT_EQ(rows.rows.at(1).at(notice::Batch), QStringLiteral("y"));
    EXPECT_EQ(rows.rows.at(2).at(notice::Qty), QStringLiteral("7"));
    EXPECT_EQ(rows.rows.at(2).at(notice::Excess), QString());   // the dialog totals the stock only
}

} // namespace
