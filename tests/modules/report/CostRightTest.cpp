#include "modules/report/BillSumReport.h"
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/detail/StockLedger.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "platform/report/Report.h"
#include "tests/modules/report/ReportFixture.h"
#include "tests/support/CostlessClerk.h"
#include "tests/support/RelayedClerk.h"

#include <functional>

namespace {

using reporttest::Line;

// A January of item 01 seen by a clerk without the right to see costs, where the set keeps all
// its kinds: a purchase of 4 at 2.5 (10) and an 其它入库单 of 3 at 4 (12), both typed from
// invoices; an issue of 1 and a count gain of 2, both valued at cost (2.5). Quantities show
// everywhere; a typed receipt's price and amount show on its own line; every other value,
// and every total or balance that takes a cost in, stays empty.
class CostRightTest : public reporttest::ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        addItem(1, QStringLiteral("01"));
        addBill(1, 1, QStringLiteral("2026-01-05"), {{1, 4, 2.5, 10}});
        addBill(2, 3, QStringLiteral("2026-01-10"), {{1, 1, 2.5, 2.5}});
        addBill(3, 5, QStringLiteral("2026-01-12"), {{1, 2, 2.5, 5}});
        addBill(4, 7, QStringLiteral("2026-01-15"), {{1, 3, 4, 12}});
        testing_support::becomeClerkWithoutCost();
    }
};

QList<QStringList> slice(const QList<QStringList>& rows, int from, int count)
{
    QList<QStringList> out;
    for (const QStringList& row : rows)
        out << row.mid(from, count);
    return out;
}

TEST_F(CostRightTest, StockReportsLeaveCostEmptyAndShowTypedReceipts)
{
    const QDate begin(2026, 1, 1);
    const QDate end(2026, 1, 31);
    const struct {
        const char* report;
        std::function<QList<QStringList>(db::Connection&)> figures;
        QList<QStringList> expected;
    } cases[] = {
        {"收发明细表: unit, qty, price, amount in, then out",
         [&](db::Connection& c) {
             movementdetail::Query q{.beginDate = begin.toString(Qt::ISODate), .endDate = end.toString(Qt::ISODate),
                                     .exactCode = QStringLiteral("01")};
             return slice(movementdetail::read(c, q).rows, movementdetail::InUnit, 8);
         },
         {{"个", "4", "2.5", "10", "", "", "", ""},
          {"", "", "", "", "个", "1", "", ""},
          {"个", "2", "", "", "", "", "", ""},
          {"个", "3", "4", "12", "", "", "", ""},
          {"", "9", "", "", "", "1", "", ""}}},
        {"库存台账: in, out and balance, each qty, price, amount",
         [&](db::Connection& c) { return slice(stockledger::build(c, 1, begin, end, 2).rows, stockledger::InQty, 9); },
         {{"", "", "", "", "", "", "", "", ""},
          {"4", "2.5", "10", "", "", "", "4", "", ""},
          {"", "", "", "1", "", "", "3", "", ""},
          {"2", "", "", "", "", "", "5", "", ""},
          {"3", "4", "12", "", "", "", "8", "", ""},
          {"9", "", "", "1", "", "", "8", "", ""}}},
        {"收发存汇总表: opening, receipts, issues and closing, each qty, price, amount",
         [&](db::Connection& c) {
             inoutsummary::Query q{.begin = begin, .end = end, .display = inoutsummary::OnlyDetail, .subtotals = false};
             QList<QStringList> rows;
             for (const inoutsummary::Row& row : inoutsummary::read(c, q))
                 rows << row.cells.mid(inoutsummary::Qty1, 12);
             return rows;
         },
         {{"", "", "", "9", "", "", "1", "", "", "8", "", ""},
          {"", "", "", "9", "", "", "1", "", "", "8", "", ""}}},
        {"收发单据汇总表: in and out, each qty, price, amount",
         [&](db::Connection& c) {
             const billsum::Query q{begin.toString(Qt::ISODate), end.toString(Qt::ISODate), {}, 2, 2};
             return slice(billsum::read(c, q).rows, billsum::InQty, 6);
         },
         {{"9", "", "", "1", "", ""},
          {"9", "", "", "1", "", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.figures(db()), c.expected) << c.report;
    if (!onServer())
        return;
    // A clerk's connection, with no more rights than the set's tables, reads the same.
    testing_support::RelayedClerk far(setPath());
    const db::ConnectionPtr clerk = db::Connection::open(far.set());
    ASSERT_TRUE(clerk);
    for (const auto& c : cases)
        EXPECT_EQ(c.figures(*clerk), c.expected) << c.report << " (clerk on the server)";
}

// The window prints what its grid shows, column by column, the cost columns kept: the typed
// receipts' 10.00 and 12.00, and neither the 2.50 and the count's 5.00 at cost nor the
// receipts' total of 27.00 that takes the count in.
TEST_F(CostRightTest, TheMovementDetailPrintsTheCostColumnsEmpty)
{
    frmGoodsInOutDetailResult detail(frmGoodsInOutDetailResult::Caller::Own);
    ASSERT_TRUE(detail.run({.beginDate = QStringLiteral("2026-01-01"), .endDate = QStringLiteral("2026-01-31")}));
    const std::unique_ptr<rk::Report> report = detail.createReport();
    report->generate();
    const QStringList texts = report->pageTexts(1);
    for (const char* shown : {"单价", "金额", "10.00", "12.00", "2.5", "4", "9"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << " in " << texts.join(u'|').toStdString();
    for (const char* hidden : {"2.50", "5.00", "27.00"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(hidden))) << hidden << " in " << texts.join(u'|').toStdString();
}

} // namespace
