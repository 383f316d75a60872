// rebuild, wa, fifo: the current-stock rebuild and the two issue-costing runs on a 10 k goods /
// 100 k bill / 1 M line set. The rebuild is set against a bare INSERT ... SELECT ... GROUP BY of
// the same sums; each costing run against an ordered scan of the same lines plus an update that
// changes every outbound line's price and amount in one transaction, each run on a fresh copy of
// the set. The costing runs print how many items and lines they priced, and how many items they
// refused.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WeightedAverage.h"
#include "platform/db/Connection.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

void bareRebuild(const QString& path)
{
    BareDb handle(path);
    // The program sorts the sums in short runs on a file, as it says in the rebuild.
    if (!handle.isServer())
        handle.exec("PRAGMA cache_size = -2000");
    handle.begin();
    handle.run("DELETE FROM tblTimeStock");
    handle.run("INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT fitemid, sum(q), sum(a) FROM ("
               " SELECT fitemid, fqty AS q, famount AS a FROM tblStockBal"
               " UNION ALL SELECT e.fitemid, CASE WHEN h.ftrantype = 3 THEN -e.fqty ELSE e.fqty END,"
               " CASE WHEN h.ftrantype = 3 THEN -e.famount ELSE e.famount END"
               " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"
               " WHERE h.fcancellation = 0 AND h.ftrantype IN (1, 3, 5)) AS m GROUP BY fitemid");
    handle.commit();
}

// Reads every line in item and date order, then gives every outbound line another price and amount.
void scanAndUpdate(const QString& path)
{
    BareDb handle(path);
    handle.begin();
    double sum = 0;
    handle.rows("SELECT e.fitemid, h.fdate, e.fqty, e.famount FROM icstockbill AS h "
                "JOIN icstockbillentry AS e ON e.finterid = h.finterid WHERE h.fcancellation = 0 "
                "ORDER BY e.fitemid, h.fdate, h.finterid",
                {}, [&sum](const BareRow& row) { sum += row.number(2); });
    handle.run("UPDATE icstockbillentry SET fPrice = fPrice + 0.5, famount = fqty * (fPrice + 0.5) "
               "WHERE finterid IN (SELECT finterid FROM icstockbill WHERE ftrantype = 3 AND fcancellation = 0)");
    handle.commit();
    if (sum == 0)
        throw std::runtime_error("no lines");
}

struct Range {
    QDate from;
    QDate to;
};

Range billRange(db::Connection& connection)
{
    const db::Recordset rs = connection.query(QStringLiteral("SELECT min(fdate), max(fdate) FROM icstockbill"));
    return {QDate::fromString(rs.rows().at(0).at(0).toString().left(10), Qt::ISODate),
            QDate::fromString(rs.rows().at(0).at(1).toString().left(10), Qt::ISODate)};
}

double percentOf(int part, int whole)
{
    return whole ? 100.0 * part / whole : 0;
}

// Runs that write what an earlier run wrote would change no stored row, so `fresh` runs each
// start from a copy of the set as generated.
enum class Runs { OnOneCopy, Fresh };

int runBench(const char* name, const std::function<void(const QString&)>& ours,
             const std::function<void(const QString&)>& reference, int iterations,
             const std::function<void()>& printWork = {}, Runs runs = Runs::OnOneCopy)
{
    try {
        const BenchSet set(QStringLiteral("books"), GenerateOptions{10000, 100000, 10, 1});
        if (set.name().isEmpty())
            return 1;
        std::optional<BenchSet> copy;
        const auto path = [&] { return copy ? copy->name() : set.name(); };
        std::function<void()> prepare;
        if (runs == Runs::Fresh) {
            prepare = [&] {
                copy.reset();
                copy.emplace(QStringLiteral("run"), set);
                if (copy->name().isEmpty())
                    throw std::runtime_error("no copy of the set");
            };
        }
        compareRuns(name, [&] { ours(path()); }, [&] { reference(path()); }, iterations, printWork, prepare);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

int runRebuild()
{
    return runBench("rebuild", [](const QString& path) {
        const db::ConnectionPtr connection = db::Connection::open(path);
        StockRebuild::rebuild(*connection);
    }, bareRebuild, 5);
}

int runWeightedAverage()
{
    WeightedAverage::Result work;
    return runBench("wa", [&work](const QString& path) {
        const db::ConnectionPtr connection = db::Connection::open(path);
        const Range range = billRange(*connection);
        work = WeightedAverage::run(*connection, range.from, range.to, 2);
    }, scanAndUpdate, 3, [&work] {
        const int unpriced = int(work.unpriced.size());
        const auto withStock = std::count_if(work.unpriced.begin(), work.unpriced.end(),
                                             [](const WeightedAverage::Unpriced& item) { return item.hasStock(); });
        std::printf("wa: %d items issued; priced %d (%.2f%%, %d lines), refused %d (%d with no stock, %d with a value "
                    "below zero)\n", work.pricedItems + unpriced, work.pricedItems,
                    percentOf(work.pricedItems, work.pricedItems + unpriced), work.pricedLines, unpriced,
                    unpriced - int(withStock), int(withStock));
    }, Runs::Fresh);
}

// What one FIFO run did: items, and the outbound lines it wrote, by outcome.
struct FifoWork {
    int items[3] = {};
    int lines[3] = {};
    int priced() const { return items[FifoRun::Outcome::Priced] + items[FifoRun::Outcome::Noted]; }
    int issued() const { return priced() + items[FifoRun::Outcome::Refused]; }
};

int runFifo()
{
    FifoWork work;
    return runBench("fifo", [&work](const QString& path) {
        const db::ConnectionPtr connection = db::Connection::open(path);
        const Range range = billRange(*connection);
        QList<qint64> ids;
        for (const FifoCosting::Item& item : FifoCosting::issuedItems(*connection, range.from, range.to))
            ids << item.id;
        work = FifoWork();
        FifoRun run(*connection, range.from, range.to, ids);
        for (qint64 id : ids) {
            const FifoRun::Outcome outcome = run.cost(id);
            ++work.items[outcome.kind];
            work.lines[outcome.kind] += outcome.lines;
            run.commitIfDue();
        }
        run.finish();
    }, scanAndUpdate, 2, [&work] {
        using Outcome = FifoRun::Outcome;
        std::printf("fifo: %d items issued; priced %d (%.2f%%, %d lines), %d of them noted (%d lines), refused %d\n",
                    work.issued(), work.priced(), percentOf(work.priced(), work.issued()),
                    work.lines[Outcome::Priced] + work.lines[Outcome::Noted], work.items[Outcome::Noted],
                    work.lines[Outcome::Noted], work.items[Outcome::Refused]);
    }, Runs::Fresh);
}

const BenchCommand rebuildCommand("rebuild", runRebuild);
const BenchCommand waCommand("wa", runWeightedAverage);
const BenchCommand fifoCommand("fifo", runFifo);

} // namespace
