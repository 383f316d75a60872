/*
 * Runs one issue costing over a date range by either of two methods and words the outcome as a
 * single line. run() picks the branch; each branch hands the connection and dates to its costing
 * engine, collects the numbers of items to name, and formats counts and names together. The two
 * lines are worded differently, so results compare only within one method.
 */
#include "tests/figures/CostingRun.h"

#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/WeightedAverage.h"

#include <QStringList>

namespace CostingRun {

namespace {

QString weightedAverage(db::Connection& connection, QDate from, QDate to)
{
    const WeightedAverage::Result result = WeightedAverage::run(connection, from, to, 2);
    QStringList unpriced;
    for (const WeightedAverage::Unpriced& item : result.unpriced)
        unpriced << item.number;
    return QStringLiteral("weighted average: %1 items, %2 lines priced; unpriced %3")
        .arg(result.pricedItems).arg(result.pricedLines).arg(unpriced.join(QLatin1Char(' ')));
}

QString fifo(db::Connection& connection, QDate from, QDate to)
{
    const QList<FifoCosting::Item> items = FifoCosting::issuedItems(connection, from, to);
    QList<qint64> ids;
    for (const FifoCosting::Item& item : items)
        ids << item.id;
    int priced = 0;
    int lines = 0;
    QStringList refused;
    QStringList noted;
    FifoRun run(connection, from, to, ids);
    for (const FifoCosting::Item& item : items) {
        const FifoRun::Outcome outcome = run.cost(item.id);
        // The comparison adds 1 or 0: a Noted item counts as priced and is listed by number too,
        // while a Refused one is only listed.
        priced += outcome.kind != FifoRun::Outcome::Refused;
        lines += outcome.lines;
        if (outcome.kind == FifoRun::Outcome::Refused)
            refused << item.number;
        if (outcome.kind == FifoRun::Outcome::Noted)
            noted << item.number;
        // Called after each item, so a commit can fall between two items; finish() follows the
        // last one.
        run.commitIfDue();
    }
    run.finish();
    return QStringLiteral("FIFO: %1 items, %2 lines priced; noted %3; refused %4")
        .arg(priced).arg(lines).arg(noted.join(QLatin1Char(' ')), refused.join(QLatin1Char(' ')));
}

} // namespace

QString run(db::Connection& connection, Method method, QDate from, QDate to)
{
    return method == Method::WeightedAverage ? weightedAverage(connection, from, to) : fifo(connection, from, to);
}

} // namespace CostingRun
