/*
 * Checks the purchase, issue and sales summaries, and the detail lists opened from their rows,
 * against rows worked out by hand. Most tests load the fixture's January, start from query() and
 * change a few fields, then compare the result of summary::read() as text made by lines().
 * drilled() follows a summary row back to its bills by passing the row's code and partner to the
 * matching detail reader. Tests that need special dates, kinds or amounts add their own bills
 * after january().
 */
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/summary/SalesLines.h"
#include "modules/report/summary/SummaryReport.h"
#include "tests/modules/report/summary/SummaryFixture.h"

namespace {

using summary::Kind;

class SummaryQueriesTest : public summarytest::SummaryFixture {
protected:
    // Both dates are inside the range. The expected rows also rely on the fields left at their
    // defaults: rows split by partner, unchecked bills counted, prices to two decimals and costs
    // shown.
    static summary::Query query(Kind kind)
    {
        summary::Query q;
        q.kind = kind;
        q.beginDate = QStringLiteral("2026-01-01");
        q.endDate = QStringLiteral("2026-01-31");
        return q;
    }
    // Each row as "cell|cell|...", with the rows of the subtotal look marked "*"; the last,
    // hidden column (the partner's code) is left out.
    static QStringList lines(const ReportRows& rows)
    {
        QStringList out;
        for (int i = 0; i < rows.rows.size(); ++i) {
            const QStringList& cells = rows.rows.at(i);
            // Needs at least one cell in a row, since the last one is cut off. The star makes a
            // subtotal that lost its look fail, even when its figures are right.
            out << (rows.isTotalLook(i) ? QStringLiteral("*") : QString()) + cells.first(cells.size() - 1).join(QLatin1Char('|'));
        }
        return out;
    }
    // Bill number and quantity of each line a drill-down from the row of `code` and `partner` lists.
    QStringList drilled(const summary::Query& q, const QString& code, const QString& partner)
    {
        // Customer sales have a reader of their own; the other kinds go through the movement
        // detail, limited to the bill kinds of the summary. rowBills() turns the query and the
        // row's partner into the bill filter in both cases.
        const ReportRows rows = q.kind == Kind::CustomerSales
            ? saleslines::read(db(), {q.beginDate, q.endDate, code, 2, summary::rowBills(q, partner)})
            : movementdetail::read(db(), [&] {
                  movementdetail::Query lines;
                  lines.beginDate = q.beginDate;
                  lines.endDate = q.endDate;
                  lines.exactCode = code;
                  lines.kinds = summary::billKinds(q);
                  lines.bills = summary::rowBills(q, partner);
                  return lines;
              }());
        // The quantity sits in a different column in the two readers. For kinds other than
        // customer sales the receipt column is read, so this helper suits receipts, not issues.
        const int qty = q.kind == Kind::CustomerSales ? int(saleslines::OutQty) : int(movementdetail::InQty);
        QStringList out;
        // dataRowCount() leaves out the total row. The bill number is taken with
        // movementdetail::BillNo from both readers' rows, so the two must keep it in the same
        // column.
        for (int i = 0; i < rows.dataRowCount(); ++i)
            out << rows.rows.at(i).at(movementdetail::BillNo) + QLatin1Char(' ') + rows.rows.at(i).at(qty);
        return out;
    }
};

TEST_F(SummaryQueriesTest, SubtotalsOfEachPartnerAddUpToTheGrandTotal)
{
    january();
    // A subtotal's price is its amount over its quantity, not a sum of the prices above: 供应商甲 has
    // 19 / 9 = 2.11. The grand total adds the groups, 5 + 9 + 3 = 17 and 20 + 19 + 5 = 44, and
    // leaves the price empty. Groups without a partner come first.
    const struct {
        Kind kind;
        QStringList expected;
    } cases[] = {
        {Kind::SupplierPurchase,
         {
             // Lines without a supplier are their own group; the null amount counts 0.
             "B1||B1|物料B1|M-B1|5|4|20",
             "*|(小计)||||5|4|20",
             "A1|供应商甲|A1|物料A1|M-A1|6|1.67|10",
             "A2||A2|物料A2|M-A2|3|3|9",
             "*|供应商甲(小计)||||9|2.11|19",
             "A1|供应商乙|A1|物料A1|M-A1|1|3|3",
             "A10||A10|物料A10|M-A10|2|1|2",
             "*|供应商乙(小计)||||3|1.67|5",
             "*|合计||||17||44",
         }},
        {Kind::Outbound,
         {
             // 1 / 8 is 0.125: half away from zero.
             "A2||A2|物料A2|M-A2|个|8|0.13|1",
             "*|(小计)|||||8|0.13|1",
             "A1|生产部|A1|物料A1|M-A1|个|1|2.5|2.5",
             "*|生产部(小计)|||||1|2.5|2.5",
             "*|合计|||||9||3.5",
         }},
        {Kind::CustomerSales,
         {
             // Gross profit = sales amount - amount; a zero quantity leaves both prices empty.
             "A2||A2|物料A2|M-A2|1|||4|4|4",
             "*|(小计)||||1|||4|4|4",
             "A1|客户甲|A1|物料A1|M-A1|3|3.33|10|6.67|20|10",
             "A2||A2|物料A2|M-A2|2|4|8|3|6|-2",
             "*|客户甲(小计)||||5|3.6|18|5.2|26|8",
             "A1|客户乙|A1|物料A1|M-A1|||||3|3",
             "*|客户乙(小计)||||||||3|3",
             "*|合计||||6||18||33|15",
         }},
    };
    // The kind goes into the message because the cases share one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(lines(summary::read(db(), query(c.kind))), c.expected) << int(c.kind);
}

TEST_F(SummaryQueriesTest, ItemRunsShowAnItemOnItsFirstRowAndSumPerItemOrPartner)
{
    january();
    summary::Query inbound = query(Kind::Inbound);
    summary::Query inboundChecked = inbound;
    // Without the partner split, A1 is 4 from one supplier and 1 from the other: 5 for 13, or 2.6
    // each. The unchecked bill takes 2 off the total quantity, 17 to 15, but its amount is null
    // and the 44 stays.
    inboundChecked.byPartner = false;
    inboundChecked.checkedOnly = true;
    summary::Query inboundRanges = inbound;
    // The blanks around the code must be ignored. Compared as they stand, a leading blank sorts
    // before A and the range would miss A1 itself.
    inboundRanges.items = CodeRange(QString(), QStringLiteral(" A1 "));
    inboundRanges.partners = CodeRange(QStringLiteral("S2"), QStringLiteral("S2"));
    summary::Query products = query(Kind::ProductSales);
    summary::Query productsOnly = products;
    productsOnly.byPartner = false;
    // As the expected rows have it, this rounds the cost price only: 10 / 3 shows as 3, while the
    // sales price 23 / 3 keeps its two decimals as 7.67.
    productsOnly.priceDecimals = 0;
    const struct {
        const char* name;
        summary::Query query;
        QStringList expected;
    } cases[] = {
        {"inbound per item and supplier", inbound,
         {
             "A1|A1|物料A1|M-A1|供应商甲|个|6|1.67|10",
             "A1||||供应商乙|个|1|3|3",
             "A10|A10|物料A10|M-A10|供应商乙|个|2|1|2",
             "A2|A2|物料A2|M-A2|供应商甲|个|3|3|9",
             "B1|B1|物料B1|M-B1||个|5|4|20",
             "*|合计|||||17||44",
         }},
        {"inbound per item, audited bills only", inboundChecked,
         {
             "A1|A1|物料A1|M-A1||个|5|2.6|13",
             "A10|A10|物料A10|M-A10||个|2|1|2",
             "A2|A2|物料A2|M-A2||个|3|3|9",
             "B1|B1|物料B1|M-B1||个|5|4|20",
             "*|合计|||||15||44",
         }},
        {"codes up to A1 exclude A10; suppliers S2 only", inboundRanges,
         {
             "A1|A1|物料A1|M-A1|供应商乙|个|1|3|3",
             "*|合计|||||1||3",
         }},
        {"product sales per customer", products,
         {
             "A1|A1|物料A1|M-A1|客户甲|3|3.33|10|6.67|20|10",
             "A1||||客户乙|||||3|3",
             "A2|A2|物料A2|M-A2||1|||4|4|4",
             "A2||||客户甲|2|4|8|3|6|-2",
             "*|合计||||6||18||33|15",
         }},
        {"product sales per product, whole-number prices", productsOnly,
         {
             "A1|A1|物料A1|M-A1||3|3|10|7.67|23|13",
             "A2|A2|物料A2|M-A2||3|3|8|3.33|10|2",
             "*|合计||||6||18||33|15",
         }},
    };
    // The case name is printed on a failure, as several cases share a kind.
    for (const auto& c : cases)
        EXPECT_EQ(lines(summary::read(db(), c.query)), c.expected) << c.name;
}

TEST_F(SummaryQueriesTest, ADrillDownListsTheLinesOfItsRowOnly)
{
    january();
    const summary::Query purchases = query(Kind::SupplierPurchase);
    const ReportRows rows = summary::read(db(), purchases);
    // Rows 0 and 1 are the group without a supplier, so A1 from 供应商甲 is row 2. Its hidden last
    // cell is what a drill-down passes on as the partner.
    EXPECT_EQ(rows.rows.at(2).last(), QStringLiteral("S1")) << "the row of A1 from 供应商甲 keeps the supplier's code";
    summary::Query checked = purchases;
    checked.checkedOnly = true;
    summary::Query perItem = query(Kind::Inbound);
    perItem.byPartner = false;
    perItem.checkedOnly = true;
    // Copied from perItem and then set back to count unchecked bills, so that only the supplier
    // range can keep B0001 and B0002 out.
    summary::Query perItemOfS2 = perItem;
    perItemOfS2.checkedOnly = false;
    perItemOfS2.partners = CodeRange(QStringLiteral("S2"), QStringLiteral("S2"));
    // An empty partner means two things here. In a summary split by partner it stands for the
    // lines that have none; in one per item it sets no limit beyond the query's own range. The
    // sales case lists 5 and -5, although the summary row they make up shows no quantity.
    const struct {
        const char* what;
        summary::Query query;
        const char* code;
        const char* partner;
        QStringList expected;
    } cases[] = {
        {"one supplier's receipts of the item, no issues", purchases, "A1", "S1", {"B0001 4", "B0002 2"}},
        {"the run's check state", checked, "A1", "S1", {"B0001 4"}},
        {"the lines without a supplier", purchases, "B1", "", {"B0003 5"}},
        {"per item: every supplier", perItem, "A1", "", {"B0001 4", "B0004 1"}},
        {"per item: the suppliers of the range", perItemOfS2, "A1", "", {"B0004 1"}},
        {"one customer's sales", query(Kind::CustomerSales), "A1", "C2", {"B0021 5", "B0022 -5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drilled(c.query, QLatin1String(c.code), QLatin1String(c.partner)), c.expected) << c.what;
}

// With all kinds kept the inbound summary reads the other receipts too (完工入库单 2, 其它入库单 7)
// and the outbound one the other issues (其它出库单 8); none of them names a supplier or a
// requisitioning department, so their lines count with those that have none. Counts (5),
// transfers (9) and sales (4) stay out, and so does a receipt dated after the range. With the
// option off the new kinds' bills are ignored.
TEST_F(SummaryQueriesTest, WithAllKindsTheInboundAndOutboundSummariesReadEveryReceiptAndIssue)
{
    january();
    const auto withAll = [](Kind kind, bool allKinds) {
        summary::Query q = query(kind);
        q.allKinds = allKinds;
        return q;
    };
    // Taken before the new bills are added, so that the same queries run again at the end show
    // whether those bills leak in with the option off.
    const QStringList inboundBefore = lines(summary::read(db(), withAll(Kind::Inbound, false)));
    const QStringList outboundBefore = lines(summary::read(db(), withAll(Kind::Outbound, false)));
    // This receipt holds a department, but the inbound summary goes by supplier and puts it with
    // the lines that have none: A1 gets a row of 2 for 5.
    bill(30, 2, QStringLiteral("2026-01-09"), 9201, {{1, 2, 5}});
    bill(31, 7, QStringLiteral("2026-01-20"), 0, {{2, 1, 4}});
    bill(32, 8, QStringLiteral("2026-01-21"), 0, {{1, 3, 6}});
    // This bill and the next are kept out by their kind, the one after them by its date. Their
    // quantities of 7, 4 and 9 would show up in the total of 21.
    bill(33, 5, QStringLiteral("2026-01-22"), 0, {{1, 7, 14}});
    bill(34, 9, QStringLiteral("2026-01-23"), 0, {{1, 4, 8}});
    bill(35, 7, QStringLiteral("2026-02-01"), 0, {{1, 9, 9}});
    // Dated on the last day, so it counts. B1 becomes 5 + 1 = 6 for 20 + 2 = 22, or 3.67 each.
    bill(36, 7, QStringLiteral("2026-01-31"), 0, {{3, 1, 2}});
    const struct {
        const char* name;
        summary::Query query;
        QStringList expected;
    } cases[] = {
        {"inbound, all kinds", withAll(Kind::Inbound, true),
         {
             "A1|A1|物料A1|M-A1||个|2|2.5|5",
             "A1||||供应商甲|个|6|1.67|10",
             "A1||||供应商乙|个|1|3|3",
             "A10|A10|物料A10|M-A10|供应商乙|个|2|1|2",
             "A2|A2|物料A2|M-A2||个|1|4|4",
             "A2||||供应商甲|个|3|3|9",
             "B1|B1|物料B1|M-B1||个|6|3.67|22",
             "*|合计|||||21||55",
         }},
        {"outbound, all kinds", withAll(Kind::Outbound, true),
         {
             "A1||A1|物料A1|M-A1|个|3|2|6",
             "A2||A2|物料A2|M-A2|个|8|0.13|1",
             "*|(小计)|||||11|0.64|7",
             "A1|生产部|A1|物料A1|M-A1|个|1|2.5|2.5",
             "*|生产部(小计)|||||1|2.5|2.5",
             "*|合计|||||12||9.5",
         }},
    };
    // For the issues the group without a department now holds 3 + 8 = 11 for 6 + 1 = 7, which is
    // 0.64 each; the grand total rises from 9 to 12.
    for (const auto& c : cases)
        EXPECT_EQ(lines(summary::read(db(), c.query)), c.expected) << c.name;
    EXPECT_EQ(lines(summary::read(db(), withAll(Kind::Inbound, false))), inboundBefore);
    EXPECT_EQ(lines(summary::read(db(), withAll(Kind::Outbound, false))), outboundBefore);

    // The row of A1 without a supplier lists the 完工入库单 alone; the suppliers' ranges keep
    // the kinds without one out.
    summary::Query ofS1 = withAll(Kind::Inbound, true);
    ofS1.partners = CodeRange(QStringLiteral("S1"), QStringLiteral("S1"));
    EXPECT_EQ(drilled(withAll(Kind::Inbound, true), QStringLiteral("A1"), QString()), QStringList{QStringLiteral("B0030 2")});
    // The total of 9 for 19 is that of 供应商甲 alone, the same as its subtotal with only purchases
    // read.
    EXPECT_EQ(lines(summary::read(db(), ofS1)),
              (QStringList{"A1|A1|物料A1|M-A1|供应商甲|个|6|1.67|10", "A2|A2|物料A2|M-A2|供应商甲|个|3|3|9", "*|合计|||||9||19"}));
}

TEST_F(SummaryQueriesTest, NoLinesGiveNoRowsAndQuotesInCodesMatchLiterally)
{
    january();
    summary::Query q = query(Kind::SupplierPurchase);
    // A bare quote placed in the SQL text would end the string early and break the statement. The
    // percent sign has to count as a plain character too; no item code lies between these two, so
    // the result is empty.
    q.items = CodeRange(QStringLiteral("A'1"), QStringLiteral("A'1%"));
    EXPECT_TRUE(summary::read(db(), q).rows.isEmpty());
    q = query(Kind::CustomerSales);
    // The only January bill on this day is a purchase, so a sales summary finds nothing. It must
    // then return no total row either, not one of zeros.
    q.beginDate = q.endDate = QStringLiteral("2026-01-31");
    const ReportRows rows = summary::read(db(), q);
    EXPECT_TRUE(rows.rows.isEmpty());
    EXPECT_FALSE(rows.hasTotal);
}

TEST_F(SummaryQueriesTest, SalesLinesOfAnItemTakeBothEndsOfTheRangeAndTotalThem)
{
    january();
    // One sale on each end of the range and one just outside each. They are added after the
    // January bills, so the expected order shows that the lines are sorted by date and not by bill
    // id.
    bill(25, 4, QStringLiteral("2026-01-01"), 9101, {{1, 0.1, 0.3}});
    // The first line is another item. Only the second may be listed, although both belong to the
    // same bill.
    bill(26, 4, QStringLiteral("2026-01-31"), 9102, {{2, 1, 1}, {1, 0.2, 0.6}});
    bill(27, 4, QStringLiteral("2026-02-01"), 9101, {{1, 7, 70}});
    bill(28, 4, QStringLiteral("2025-12-31"), 9101, {{1, 4, 40}});
    // The default BillFilter sets no check state, which is why the unchecked B0022 is among the
    // lines.
    const ReportRows rows = saleslines::read(db(), {QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"),
                                                    QStringLiteral("A1"), 2, BillFilter()});
    QStringList lines;
    for (int i = 0; i < rows.dataRowCount(); ++i) {
        const QStringList& cells = rows.rows.at(i);
        lines << QStringList{cells.at(saleslines::Date), cells.at(saleslines::BillNo), cells.at(saleslines::OutQty),
                             cells.at(saleslines::OutAmount)}
                     .join(QLatin1Char(' '));
    }
    // The cancelled B0024 and the bills either side of January are left out.
    EXPECT_EQ(lines, (QStringList{"2026-01-01 B0025 0.1 0.3", "2026-01-10 B0020 3 10", "2026-01-11 B0021 5 10",
                                  "2026-01-12 B0022 -5 -10", "2026-01-31 B0026 0.2 0.6"}));
    ASSERT_TRUE(rows.hasTotal);
    // 0.1 + 0.2 and the sale taken back leave 3.3 for 10.9: 3.30 each.
    const QStringList& total = rows.rows.last();
    // In binary 0.1 + 0.2 is slightly more than 0.3, and the total must still read 3.3. The price
    // 10.9 / 3.3 is 3.303, rounded to 3.30 and shown without the last zero.
    EXPECT_EQ((QStringList{total.at(saleslines::OutQty), total.at(saleslines::OutPrice), total.at(saleslines::OutAmount)}),
              (QStringList{"3.3", "3.3", "10.9"}));
}

// 2 sold for 332.25 are 166.125 each: 166.13, half away from zero, in the customers' summary
// and its lines alike, as the journal shows it.
TEST_F(SummaryQueriesTest, APriceOnAHalfRoundsAwayFromZeroInTheSummaryAndItsLines)
{
    january();
    // 166.125 has an exact binary form, so this is a true half: rounding half to even would give
    // 166.12. The March date keeps the January bills out of the result.
    bill(29, 4, QStringLiteral("2026-03-05"), 9101, {{1, 2, 332.25}});
    summary::Query q = query(Kind::CustomerSales);
    q.beginDate = q.endDate = QStringLiteral("2026-03-05");
    const ReportRows rows = summary::read(db(), q);
    ASSERT_GT(rows.dataRowCount(), 0);
    // contains() on a list compares whole cells, so 166.125 left unrounded would not pass for
    // 166.13.
    EXPECT_TRUE(rows.rows.first().contains(QStringLiteral("166.13"))) << rows.rows.first().join(u'|').toStdString();
    EXPECT_FALSE(rows.rows.first().contains(QStringLiteral("166.12"))) << rows.rows.first().join(u'|').toStdString();
    const ReportRows detail = saleslines::read(db(), {q.beginDate, q.endDate, QStringLiteral("A1"), 2, BillFilter()});
    ASSERT_TRUE(detail.hasTotal);
    EXPECT_EQ(detail.rows.last().at(saleslines::OutPrice), QStringLiteral("166.13"));
}

// Run for an operator who may not see costs, an issue's or a sale's summary leaves its cost
// columns (单价, 金额, 毛利润) empty on every row, the 合计 included, and its drill-down the
// lines' cost; the quantities and the sales figures are those the operator with the right sees.
// A receipt's price is the one typed from the invoice and stays.
TEST_F(SummaryQueriesTest, AnOperatorWhoMayNotSeeCostsGetsTheirColumnsEmpty)
{
    january();
    using summary::Role;
    // Reads the same query with and without the right to see costs and compares cell by cell. The
    // row counts must agree first, since both results are then indexed by the same row number.
    for (const Kind kind : {Kind::CustomerSales, Kind::ProductSales, Kind::Outbound, Kind::Inbound, Kind::SupplierPurchase}) {
        summary::Query q = query(kind);
        const ReportRows seen = summary::read(db(), q);
        q.withCost = false;
        const ReportRows hidden = summary::read(db(), q);
        ASSERT_EQ(hidden.rows.size(), seen.rows.size());
        ASSERT_FALSE(seen.rows.isEmpty());
        const QList<Role> roles = summary::roles(kind);
        const bool receipt = kind == Kind::Inbound || kind == Kind::SupplierPurchase;
        bool costShown = false;
        // The columns walked are those that have a role, and the role decides whether a cell is a
        // cost. Subtotal and total rows are part of seen.rows and are held to the same rule.
        for (int r = 0; r < seen.rows.size(); ++r)
            for (int c = 0; c < roles.size(); ++c) {
                const bool cost = roles.at(c) == Role::Price || roles.at(c) == Role::Amount || roles.at(c) == Role::Profit;
                costShown = costShown || (cost && !seen.rows.at(r).at(c).isEmpty());
                // A cost cell must be empty for issues and sales. Receipts, and the columns that
                // hold no cost, must match the unrestricted result exactly.
                EXPECT_EQ(hidden.rows.at(r).at(c), cost && !receipt ? QString() : seen.rows.at(r).at(c))
                    << int(kind) << " row " << r << " column " << c;
            }
        // Guards the loop against passing for nothing: if the cost cells were empty in both
        // results, the comparison alone would not notice.
        EXPECT_TRUE(costShown) << int(kind) << ": the right shows them";
    }
    saleslines::Query lines{QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), QStringLiteral("A1"), 2, BillFilter()};
    lines.withCost = false;
    const ReportRows drilled = saleslines::read(db(), lines);
    ASSERT_TRUE(drilled.hasTotal);
    // The loop takes in the total row. Its quantity is 3 + 5 - 5 = 3, so it has to stay filled
    // while price and amount are blank.
    for (const QStringList& cells : drilled.rows) {
        EXPECT_FALSE(cells.at(saleslines::OutQty).isEmpty());
        EXPECT_EQ(cells.at(saleslines::OutPrice), QString());
        EXPECT_EQ(cells.at(saleslines::OutAmount), QString());
    }
}

} // namespace
