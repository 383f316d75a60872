#include "common/stockbooks/OpeningRule.h"
#include "tests/common/StockBooksFixture.h"

#include <QSet>

namespace {

class OpeningRuleTest : public StockBooksFixture {};

// The stored balances that count toward the stock at the start: the initial rows, and the
// openings a period close wrote for a period whose previous period is not closed (a closed one
// carries them already), across the turn of a year as within one.
TEST_F(OpeningRuleTest, CountedBalancesAreTheInitialRowsAndOpeningsAfterNoClosedPeriod)
{
    struct Row {
        qint64 item;
        QVariant type, year, period;
    };
    const QVariant none;
    const Row rows[] = {
        {1, 0, none, none},     // initial
        {2, none, none, none},  // initial, kind left empty
        {3, 0, 2024, 1},        // no opening and no initial row
        {4, 1, 2024, 1},        // 2023/12 is closed
        {5, 1, 2024, 3},        // 2024/2 is not
        {6, 1, 2024, 5},        // 2024/4 is closed
        {7, 1, 2023, 12},       // 2023/11 is not
        {8, 1, none, 2},        // no year: nothing closed comes before it
        {100, 2, 2023, 12},     // the closings themselves
        {101, 2, 2024, 4},
    };
    for (const Row& row : rows)
        db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) "
                                    "VALUES (?, 1, 1, ?, ?, ?)"),
                     {row.item, row.type, row.year, row.period});

    QSet<qint64> counted;
    const db::Recordset rs = db().query(
        QStringLiteral("SELECT bal.fitemid FROM tblStockBal AS bal WHERE %1").arg(OpeningRule::countedBalance(QStringLiteral("bal"))));
    for (const QVariantList& row : rs.rows())
        counted << row.at(0).toLongLong();
    EXPECT_EQ(counted, (QSet<qint64>{1, 2, 5, 7, 8}));
}

} // namespace
