#include "common/Session.h"
#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/StockRebuild.h"
#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/detail/MovementDetail.h"
#include "tests/modules/report/inoutbalance/InOutFixture.h"

namespace {

using reporttest::Line;

class InOutEnginesTest : public reporttest::InOutFixture {
protected:
    // "stock code: opening receipts issues closing" per group.
    QStringList balances(const inoutbalance::Query& query)
    {
        QStringList out;
        for (const inoutbalance::Balance& b : inoutbalance::balances(db(), query))
            out << QStringLiteral("%1%2: %3 %4 %5 %6")
                       .arg(b.stockName.isEmpty() ? QString() : b.stockName + QLatin1Char(' '), b.itemNumber)
                       .arg(b.opening).arg(b.receipts).arg(b.issues).arg(b.closing);
        return out;
    }
    static inoutbalance::Query range(const QString& begin, const QString& end)
    {
        inoutbalance::Query q;
        q.begin = QDate::fromString(begin, Qt::ISODate);
        q.end = QDate::fromString(end, Qt::ISODate);
        q.quantityDecimals = 2;
        return q;
    }
    static inoutbalance::Query query(const char* begin, const char* end, bool counts, bool transfers = false,
                                     bool byWarehouse = false)
    {
        inoutbalance::Query q = range(QLatin1String(begin), QLatin1String(end));
        q.includeCounts = counts;
        q.includeTransfers = transfers;
        q.byWarehouse = byWarehouse;
        return q;
    }
    struct BalanceCase {
        const char* what;
        inoutbalance::Query query;
        QStringList expected;
    };
    // The summary's cells of `columns` per row, "|"-joined, rows "/"-joined.
    static QString cells(const QList<inoutsummary::Row>& rows, const QList<int>& columns)
    {
        QStringList out;
        for (const inoutsummary::Row& row : rows) {
            QStringList picked;
            for (int c : columns)
                picked << row.cells.at(c);
            out << picked.join(QLatin1Char('|')) + (row.hidden ? QStringLiteral("(hidden)") : QString());
        }
        return out.join(QLatin1Char('/'));
    }
    static inoutsummary::Query february()
    {
        inoutsummary::Query q;
        q.begin = QDate(2026, 2, 1);
        q.end = QDate(2026, 2, 28);
        q.quantityDecimals = 2;
        return q;
    }
};

using namespace inoutsummary;
const QList<int> kFigures{Name, Qty1, Amount1, Qty2, Amount2, Qty3, Amount3, Qty4, Amount4};

TEST_F(InOutEnginesTest, HandWorkedBookThroughDailyAndByPeriod)
{
    handWorkedBook();
    const BalanceCase cases[] = {
        {"the day of the count, counts included: a gain and a loss are receipts with their sign",
         query("2026-02-05", "2026-02-05", true, false, false), {"A01: 20 3 0 23", "A02: 15 -1 0 14"}},
        {"the same day without counts", query("2026-02-05", "2026-02-05", false, false, false),
         {"A01: 20 0 0 20", "A02: 15 0 0 15"}},
        {"February: the closed January is counted once, the cancelled bill never, the unchecked one counts",
         query("2026-02-01", "2026-02-28", true, false, false), {"A01: 22 6 0 28", "A02: 15 -1 6 8"}},
        {"February with transfers: in and out of the same item", query("2026-02-01", "2026-02-28", true, true, false),
         {"A01: 22 10 4 28", "A02: 15 -1 6 8"}},
        {"per warehouse: initial balances have none; the transfer moves 4 from 01 to 02",
         query("2026-02-01", "2026-02-28", true, true, true),
         {"A01: 10 0 0 10", "A02: 5 0 0 5", "一号库 A01: 12 1 4 9", "一号库 A02: 10 -1 6 3", "二号库 A01: 0 9 0 9"}},
        {"after the transfer its earlier movement is in the warehouse openings",
         query("2026-02-11", "2026-02-28", true, true, true),
         {"A01: 10 0 0 10", "A02: 5 0 0 5", "一号库 A01: 9 0 0 9", "一号库 A02: 9 0 6 3", "二号库 A01: 4 5 0 9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(balances(c.query), c.expected) << c.what;

    inoutbalance::Query codes = query("2026-02-01", "2026-02-28", true, true, true);
    codes.goods = CodeRange(QString(), QStringLiteral("A01"));
    codes.warehouses = CodeRange(QStringLiteral("02"), QString());
    EXPECT_EQ(balances(codes), QStringList{"二号库 A01: 0 9 0 9"}) << "a warehouse range leaves out rows without a warehouse";
}

// Sales, other receipts and issues count while the set keeps all its kinds, and whatever names no
// warehouse counts in the default one (一号库): the initial balances and an other receipt. Kept
// out, those bills count nowhere. On top of the book: 4 of A02 in to 二号库 in January; in
// February a sale of 3 A01 from 二号库, 2 A02 in with no warehouse, 1 A02 out of 一号库 on the
// last day; 100 A02 out on 1 March.
TEST_F(InOutEnginesTest, AllKindsKeptCountSalesAndOtherBillsAndTheDefaultWarehouse)
{
    handWorkedBook();
    addStockBill(20, 7, QStringLiteral("2026-01-25"), 202, {{2, 4, 10, 40}});
    addStockBill(21, 4, QStringLiteral("2026-02-22"), 202, {{1, 3, 10, 30}});
    addStockBill(22, 7, QStringLiteral("2026-02-25"), 0, {{2, 2, 10, 20}});
    addStockBill(23, 8, QStringLiteral("2026-02-28"), 201, {{2, 1, 10, 10}});
    addStockBill(24, 8, QStringLiteral("2026-03-01"), 201, {{2, 100, 10, 1000}});
    const inoutbalance::Query february = query("2026-02-01", "2026-02-28", true, true, true);
    EXPECT_EQ(balances(february), (QStringList{"A01: 10 0 0 10", "A02: 5 0 0 5", "一号库 A01: 12 1 4 9", "一号库 A02: 10 -1 6 3",
                                              "二号库 A01: 0 9 0 9"}));

    Session s = session();
    s.gDefaultStockId = 201;
    publishSession(s);
    EXPECT_EQ(balances(february), (QStringList{"一号库 A01: 22 1 4 19", "一号库 A02: 15 1 7 9", "二号库 A01: 0 9 3 6",
                                              "二号库 A02: 4 0 0 4"}));
    EXPECT_EQ(balances(query("2026-02-01", "2026-02-28", true, true, false)), (QStringList{"A01: 22 10 7 25", "A02: 19 1 7 13"}));
}

// The opening is the stock at the start date: counts before the range are in it whether or
// not the range lists counts; kinds that the current stock leaves out count nowhere.
TEST_F(InOutEnginesTest, TheOpeningIsTheStockAtTheStartWhateverTheCountOption)
{
    handWorkedBook();
    addStockBill(30, 2, QStringLiteral("2026-01-15"), 201, {{1, 100, 1, 100}});
    addStockBill(31, 4, QStringLiteral("2026-02-25"), 201, {{1, 7, 10, 70}});
    addStockBill(32, 8, QStringLiteral("2026-02-06"), 201, {{2, 1, 10, 10}});
    addStockBill(33, 1, QStringLiteral("2026-03-01"), 201, {{1, 50, 10, 500}});
    const BalanceCase cases[] = {
        // A01: 10 + 20 - 8 - 2 + 3 = 23 before 02-06; A02: 5 + 10 - 1 = 14.
        {"the day after the count, counts not listed", query("2026-02-06", "2026-02-28", false), {"A01: 23 5 0 28", "A02: 14 0 6 8"}},
        {"the day after the count, counts listed", query("2026-02-06", "2026-02-28", true), {"A01: 23 5 0 28", "A02: 14 0 6 8"}},
        {"a range ending on the count day leaves its count out of the range only",
         query("2026-02-01", "2026-02-05", false), {"A01: 22 -2 0 20", "A02: 15 0 0 15"}},
        {"both ends inclusive: the count day alone", query("2026-02-05", "2026-02-05", true), {"A01: 20 3 0 23", "A02: 15 -1 0 14"}},
        {"the range up to today closes on the current stock", query("2026-02-01", "2026-12-31", true),
         {"A01: 22 56 0 78", "A02: 15 -1 6 8"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(balances(c.query), c.expected) << c.what;

    StockRebuild::rebuild(db());
    EXPECT_EQ(db().query(QStringLiteral("SELECT fitemid, fqty FROM tblTimeStock ORDER BY fitemid")).rows(),
              (QList<QVariantList>{{1, 78.0}, {2, 8.0}}));
}

TEST_F(InOutEnginesTest, HandWorkedBookThroughTheSummary)
{
    handWorkedBook();
    EXPECT_EQ(cells(read(db(), february()), QList<int>{Level} + kFigures),
              "2|物料A02|15|150|-1|-10|6|60|8|80/"
              "3|物料A01|22|240|6|68|||28|308/"
              "2|钢材(小计)|22|240|6|68|||28|308/"
              "1|原料(小计)|37|390|5|58|6|60|36|388/"
              "|合计|37|390|5|58|6|60|36|388");

    // The closings agree with the current stock the bills and balances make.
    StockRebuild::rebuild(db());
    EXPECT_EQ(db().query(QStringLiteral("SELECT fitemid, fqty, famount FROM tblTimeStock ORDER BY fitemid")).rows(),
              (QList<QVariantList>{{1, 28.0, 308.0}, {2, 8.0, 80.0}}));

    Query checked = february();
    checked.status = Checked;
    checked.display = OnlyDetail;
    EXPECT_EQ(cells(read(db(), checked), {Name, Qty3, Qty4}),
              "物料A02||14/物料A01||28/钢材(小计)||28(hidden)/原料(小计)||42(hidden)/合计||42")
        << "the unchecked requisition is left out of the range only";

    Query january = february();
    january.begin = QDate(2026, 1, 1);
    january.end = QDate(2026, 1, 31);
    january.goods = CodeRange(QStringLiteral("A02"), QString());
    const QList<Row> rows = read(db(), january);
    EXPECT_EQ(cells(rows, {Code, Qty1, Price1, Qty2, Price2, Amount2, Qty4, Price4}),
              "A02|5|10|10|10|100|15|10/|5|10|10|10|100|15|10/|5|10|10|10|100|15|10");
    EXPECT_EQ(rows.first().cells.at(Dates), QStringLiteral("2026-01-01,2026-01-31"));
    EXPECT_EQ(rows.first().cells.at(ItemKey), QStringLiteral("A02"));
    EXPECT_EQ(rows.first().cells.at(MinQty), QStringLiteral("5"));
}

// With all kinds kept, A01 opens with 10 in 一号库 and 5 in 二号库 for one amount, 45.00, and 1
// more comes into 二号库 at 3.00 on 31 January: the company opens February with 16 for 48.00,
// 3.00 a unit. 一号库 opens with 10 at that cost, 30.00, takes 4 in for 20.00 on the 3rd and 1
// for 3.00 on the 15th by a bill naming no warehouse (一号库 is the default), gives 1 out on the
// 1st (3.00) and 6 to 二号库 on the 10th (booked at 18.00), its lines leaving 8 for 32.00.
// 二号库 opens with 6, 18.00, takes the 6 in and sells 2 on the 28th (6.00), its lines leaving
// 10 for 30.00. Each closes at the company's closing unit cost, 62.00 for 18: 一号库's 8 are
// 27.56, and 二号库, the heavier, takes the rest, 34.44; the lines' figures are left apart by
// the revaluation. A receipt on 1 March is outside. 收发明细表 of 一号库 lists its own lines,
// the transfer as its issue only.
TEST_F(InOutEnginesTest, TheSummaryOfAWarehouseShowsItsQuantitiesAtTheCompanysCost)
{
    addGoods(1, QStringLiteral("A01"), QStringLiteral("1."));
    Session s = session();
    s.gDefaultStockId = 201;
    publishSession(s);
    InitialStock::save(db(), {InitialStock::Row{.itemId = 1, .qty = 10, .price = 2, .amount = 20, .warehouse = 201},
                              InitialStock::Row{.itemId = 1, .qty = 5, .price = 5, .amount = 25, .warehouse = 202}}, 201);
    addStockBill(40, 1, QStringLiteral("2026-01-31"), 202, {{1, 1, 3, 3}});
    addStockBill(41, 8, QStringLiteral("2026-02-01"), 201, {{1, 1, 3, 3}});
    addStockBill(42, 1, QStringLiteral("2026-02-03"), 201, {{1, 4, 5, 20}});
    addStockBill(43, 9, QStringLiteral("2026-02-10"), 201, {{1, 6, 3, 18}}, 1, 202);
    addStockBill(44, 4, QStringLiteral("2026-02-28"), 202, {{1, 2, 3, 6}});
    addStockBill(45, 1, QStringLiteral("2026-03-01"), 201, {{1, 100, 1, 100}});
    addStockBill(46, 1, QStringLiteral("2026-02-15"), 0, {{1, 1, 3, 3}});
    struct Case { const char* warehouse; const char* expected; };
    const Case cases[] = {
        {"", "物料A01|16|48|5|23|3|9|18|62"},
        {"01", "物料A01|10|30|5|23|7|21|8|27.56"},
        {"02", "物料A01|6|18|6|18|2|6|10|34.44"},
    };
    for (const Case& c : cases) {
        Query q = february();
        q.warehouse = QString::fromUtf8(c.warehouse);
        const QList<Row> rows = read(db(), q);
        ASSERT_FALSE(rows.isEmpty()) << c.warehouse;
        EXPECT_EQ(cells(rows.mid(0, 1), kFigures), QString::fromUtf8(c.expected)) << c.warehouse;
    }

    // The warehouse's row drills down to the lines it counted, and to no other warehouse's.
    Query first = february();
    first.warehouse = QStringLiteral("01");
    const movementdetail::Query detail = drillLines(first);
    QStringList shown;
    for (const QStringList& row : movementdetail::read(db(), detail).rows)
        shown << QStringList{row.at(movementdetail::BillNo), row.at(movementdetail::InQty), row.at(movementdetail::OutQty)}
                     .join(QLatin1Char(' '));
    EXPECT_EQ(shown, (QStringList{"B0041  1", "B0042 4 ", "B0043  6", "B0046 1 ", " 5 7"}));
}

// Categories and items in code order at every level, whatever order their ids give.
TEST_F(InOutEnginesTest, SummaryRowsFollowTheCodesNotTheIds)
{
    addCategory(300, QStringLiteral("甲类"), QStringLiteral(".300."), 1);
    addCategory(200, QStringLiteral("乙类"), QStringLiteral(".200."), 1);
    db().execute(QStringLiteral("UPDATE tblItem SET fnumber = iif(fitemid = 300, '01', '02') WHERE fitemid IN (200, 300)"));
    addGoods(9, QStringLiteral("G00-000000"), QStringLiteral(".300.9."));
    addGoods(10, QStringLiteral("G00-000900"), QStringLiteral(".300.10."));
    addGoods(11, QStringLiteral("B01"), QStringLiteral(".200.11."));
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (9, 1, 1), (10, 2, 2), (11, 4, 4)"));
    EXPECT_EQ(cells(read(db(), february()), {Level, Name, Qty1}),
              "2|物料G00-000000|1/2|物料G00-000900|2/1|甲类(小计)|3/2|物料B01|4/1|乙类(小计)|4/|合计|7");
}

// Items outside every category take their place among the categories by their own codes: 015
// after 01's items (01 before 015), 03 after 02's. The categories close where the next item is
// not theirs. A tab typed into a name is shown as a space, the figures staying in their columns.
TEST_F(InOutEnginesTest, ItemsOutsideTheCategoriesFallBetweenThemByCode)
{
    addCategory(300, QStringLiteral("甲类"), QStringLiteral(".300."), 1);
    addCategory(200, QStringLiteral("乙类"), QStringLiteral(".200."), 1);
    db().execute(QStringLiteral("UPDATE tblItem SET fnumber = iif(fitemid = 300, '01', '02') WHERE fitemid IN (200, 300)"));
    addGoods(9, QStringLiteral("G00-000000"), QStringLiteral(".300.9."));
    addGoods(10, QStringLiteral("G00-000900"), QStringLiteral(".300.77.10."));   // below an id that is no category
    addGoods(11, QStringLiteral("B01"), QStringLiteral(".200.11."));
    addGoods(12, QStringLiteral("015"), QStringLiteral(".12."));
    addGoods(13, QStringLiteral("03"), QStringLiteral(".13."));
    db().execute(QStringLiteral("UPDATE icitem SET fname = ? WHERE fitemid = 11"), {QStringLiteral("物料\tB01")});
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (9, 1, 1), (10, 2, 2), (11, 4, 4), "
                                "(12, 8, 8), (13, 16, 16)"));
    const QList<Row> rows = read(db(), february());
    EXPECT_EQ(cells(rows, {Level, Code, Name, Qty1, MaxQty, ItemKey}),
              "2|G00-000000|物料G00-000000|1|50|G00-000000/2|G00-000900|物料G00-000900|2|50|G00-000900/1||甲类(小计)|3||/"
              "1|015|物料015|8|50|015/2|B01|物料 B01|4|50|B01/1||乙类(小计)|4||/1|03|物料03|16|50|03/"
              "||合计|31||");
    for (const Row& row : rows)
        EXPECT_EQ(row.cells.size(), ColumnCount) << row.cells.join(QLatin1Char('|')).toStdString();
}

// A drill-down lists exactly the lines its row counted.
TEST_F(InOutEnginesTest, DrillDownsListTheLinesBehindTheRow)
{
    handWorkedBook();
    const auto lines = [this](movementdetail::Query query) {
        query.exactCode = QStringLiteral("A01");
        QStringList shown;
        for (const QStringList& row : movementdetail::read(db(), query).rows)
            shown << QStringList{row.at(movementdetail::BillNo), row.at(movementdetail::InQty), row.at(movementdetail::OutQty)}
                         .join(QLatin1Char(' '));
        return shown;
    };
    inoutbalance::Query withTransfers = range(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"));
    withTransfers.includeTransfers = true;
    EXPECT_EQ(lines(inoutbalance::drillLines(withTransfers)),
              (QStringList{"B0003 -2 ", "B0005 4 ", "B0005  4", "B0008 5 ", " 7 4"}))
        << "a transfer is a receipt and an issue; counts are not listed without the option";

    Query checked = february();
    checked.status = Checked;
    EXPECT_EQ(lines(inoutsummary::drillLines(checked)), (QStringList{"B0003 -2 ", "B0004 3 ", "B0008 5 ", " 6 "}));
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0 WHERE finterid = 8"));
    EXPECT_EQ(lines(inoutsummary::drillLines(checked)), (QStringList{"B0003 -2 ", "B0004 3 ", " 1 "}))
        << "the run's check state holds for the lines too";
}

TEST_F(InOutEnginesTest, SummaryOptionsLeaveOutRowsTheTotalFollows)
{
    handWorkedBook();
    addGoods(3, QStringLiteral("B01"), QStringLiteral(".3."), QStringLiteral("0"));
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (3, 4, 10)"));
    const struct {
        const char* what;
        bool hideIdle;
        bool hideZero;
        int display;
        const char* expected;
    } cases[] = {
        {"an item without movements is listed with blank receipts and issues", false, false, DetailAndSubtotals,
         "物料B01|4||4/物料A02|15|-1|8/物料A01|22|6|28/钢材(小计)|22|6|28/原料(小计)|37|5|36/合计|41|5|40"},
        {"无发生额不显示", true, false, DetailAndSubtotals,
         "物料A02|15|-1|8/物料A01|22|6|28/钢材(小计)|22|6|28/原料(小计)|37|5|36/合计|37|5|36"},
        {"only subtotals: the items are hidden and still in the 合计", false, false, OnlySubtotals,
         "物料B01|4||4(hidden)/物料A02|15|-1|8(hidden)/物料A01|22|6|28(hidden)/钢材(小计)|22|6|28/原料(小计)|37|5|36/"
         "合计|41|5|40"},
    };
    for (const auto& c : cases) {
        Query q = february();
        q.hideIdle = c.hideIdle;
        q.hideZero = c.hideZero;
        q.display = c.display;
        EXPECT_EQ(cells(read(db(), q), {Name, Qty1, Qty2, Qty4}), QString::fromUtf8(c.expected)) << c.what;
    }
    EXPECT_EQ(read(db(), february()).at(0).cells.at(Model), QStringLiteral("0")) << "a model text 0 is shown";

    // A requisition that empties A02 in the range: 余额为零不显示 drops it, its category's
    // subtotal still counts it.
    addStockBill(20, 3, QStringLiteral("2026-02-25"), 201, {{2, 8, 10, 80}});
    Query zero = february();
    zero.hideZero = true;
    EXPECT_EQ(cells(read(db(), zero), {Name, Qty4}), "物料B01|4/物料A01|28/钢材(小计)|28/原料(小计)|28/合计|32");
}

// C01 received 1 at 5 and gave it back on a red receipt in February: it moved, though its
// figures come to nothing, so it is listed as 收发存日报表 lists it, with blank figures, unless
// 无发生额不显示 is ticked. C02, received 1 and issued 1, shows 1 in and 1 out either way.
TEST_F(InOutEnginesTest, AnItemWhoseMovesCancelOutIsListedUnlessIdleItemsAreLeftOut)
{
    addGoods(1, QStringLiteral("C01"), QStringLiteral(".1."));
    addGoods(2, QStringLiteral("C02"), QStringLiteral(".2."));
    addStockBill(1, 1, QStringLiteral("2026-02-03"), 201, {{1, 1, 5, 5}, {2, 1, 5, 5}});
    addStockBill(2, 1, QStringLiteral("2026-02-10"), 201, {{1, -1, 5, -5}}, 1, 0, 1);
    addStockBill(3, 3, QStringLiteral("2026-02-12"), 201, {{2, 1, 5, 5}});
    for (const bool hideIdle : {false, true}) {
        Query q = february();
        q.hideIdle = hideIdle;
        EXPECT_EQ(cells(read(db(), q), {Code, Qty2, Qty3, Qty4, Amount4}),
                  hideIdle ? "C02|1|1||/|1|1||" : "C01||||/C02|1|1||/|1|1||")
            << (hideIdle ? "无发生额不显示" : "every item that moved");
    }
}

TEST_F(InOutEnginesTest, ZeroQuantitiesWithAnAmountCount)
{
    addGoods(1, QStringLiteral("A01"), QStringLiteral(".1."));
    addGoods(2, QStringLiteral("A02"), QStringLiteral(".2."));
    addGoods(3, QStringLiteral("A03"), QStringLiteral(".3."));
    addStockBill(1, 1, QStringLiteral("2026-02-02"), 201, {{1, 0, 0, 15}, {2, 0.4, 2.5, 1}, {3, 0, 0, 0}});
    Query q = february();
    q.quantityDecimals = 0;
    EXPECT_EQ(cells(read(db(), q), {Code, Qty2, Amount2, Qty4, Amount4}),
              "A01||15||15/A02||1||1/||16||16")
        << "a price correction and a line of 0.4 count with their amounts; an empty line lists nothing";
}

TEST_F(InOutEnginesTest, DailyUnitsAndRowsAsShown)
{
    addGoods(1, QStringLiteral("A01"), QStringLiteral(".1."), QStringLiteral("0"));
    addGoods(2, QStringLiteral("A02"), QStringLiteral(".2."));
    db().execute(QStringLiteral("INSERT INTO tblMeasureUnit (fitemid, fnumber, fname, fxs) VALUES (9301, 'U1', '个', 1), (9302, 'U2', '双', 2)"));
    db().execute(QStringLiteral("UPDATE icitem SET funitid = 9301"));
    addStockBill(1, 1, QStringLiteral("2026-02-05"), 201, {{1, 10, 1, 10}, {2, 3, 1, 3}});
    db().execute(QStringLiteral("UPDATE icstockbillentry SET funitid = 9302 WHERE fitemid = 1"));
    db().execute(QStringLiteral("UPDATE icstockbillentry SET funitid = 999 WHERE fitemid = 2"));
    inoutbalance::Query q = range(QStringLiteral("2026-02-05"), QStringLiteral("2026-02-05"));
    q.convertUnits = true;
    EXPECT_EQ(balances(q), (QStringList{"A01: 0 5 0 5", "A02: 0 3 0 3"})) << "10 pairs are 5; a unit without a factor counts as recorded";

    q.byWarehouse = true;
    inoutbalance::RowOptions options;
    options.dateText = QStringLiteral("2026-02-05");
    const ReportRows rows = inoutbalance::rows(inoutbalance::balances(db(), q), true, options);
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.rows.at(0), (QStringList{"A01", "2026-02-05", "一号库", "A01", "物料A01", "0", "", "5", "", "5", "个", "5", "50", "201"}))
        << "the warehouse's id last, the key of its drill-down";
    EXPECT_EQ(rows.rows.at(2), (QStringList{"", "合计", "", "", "", "", "", "8", "", "8", "", "", "", ""}));
    options.hideZero = true;
    options.hideIdle = true;
    EXPECT_EQ(inoutbalance::rows(inoutbalance::balances(db(), range(QStringLiteral("2026-02-06"), QStringLiteral("2026-02-06"))),
                                 false, options).rows.size(), 0);
}

} // namespace
