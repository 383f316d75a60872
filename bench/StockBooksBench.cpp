// rebuild, wa, fifo: the current-stock rebuild and the two issue-costing runs on a 10 k goods /
// 100 k bill / 1 M line set. The rebuild is set against a bare INSERT ... SELECT ... GROUP BY of
// the same sums; each costing run against an ordered scan of the same lines plus an update of
// every outbound line's price and amount in one transaction, on the same file. The costing runs
// print how many items and lines they priced, and how many items they refused.
#include "BenchCommand.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WeightedAverage.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

void execRaw(sqlite3* handle, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sqlite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// Runs `body` on a bare handle to the file.
void withRaw(const QString& path, const std::function<void(sqlite3*)>& body)
{
    sqlite3* handle = nullptr;
    sqlite3_open(path.toUtf8().constData(), &handle);
    sqlite3_busy_timeout(handle, 10000);
    try {
        body(handle);
    } catch (...) {
        sqlite3_close(handle);
        throw;
    }
    sqlite3_close(handle);
}

void bareRebuild(const QString& path)
{
    withRaw(path, [](sqlite3* h) {
        execRaw(h, "BEGIN IMMEDIATE");
        execRaw(h, "DELETE FROM tblTimeStock");
        execRaw(h, "INSERT INTO tblTimeStock (fitemid, fqty, famount) SELECT fitemid, total(q), total(a) FROM ("
                   " SELECT fitemid, fqty AS q, famount AS a FROM tblStockBal"
                   " UNION ALL SELECT e.fitemid, iif(h.ftrantype = 3, -e.fqty, e.fqty), iif(h.ftrantype = 3, -e.famount, e.famount)"
                   " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"
                   " WHERE h.fcancellation = 0 AND h.ftrantype IN (1, 3, 5)) GROUP BY fitemid");
        execRaw(h, "COMMIT");
    });
}

// Reads every line in item and date order, then rewrites every outbound line's price and amount.
void scanAndUpdate(const QString& path)
{
    withRaw(path, [](sqlite3* h) {
        execRaw(h, "BEGIN IMMEDIATE");
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(h, "SELECT e.fitemid, h.fdate, e.fqty, e.famount FROM icstockbill AS h "
                              "JOIN icstockbillentry AS e ON e.finterid = h.finterid WHERE h.fcancellation = 0 "
                              "ORDER BY e.fitemid, h.fdate, h.finterid", -1, &scan, nullptr);
        double sum = 0;
        while (sqlite3_step(scan) == SQLITE_ROW)
            sum += sqlite3_column_double(scan, 2);
        sqlite3_finalize(scan);
        execRaw(h, "UPDATE icstockbillentry SET fPrice = fPrice + 0, famount = fqty * fPrice "
                   "WHERE finterid IN (SELECT finterid FROM icstockbill WHERE ftrantype = 3 AND fcancellation = 0)");
        execRaw(h, "COMMIT");
        if (sum == 0)
            throw std::runtime_error("no lines");
    });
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

int runBench(const char* name, const std::function<void(const QString&)>& ours,
             const std::function<void(const QString&)>& reference, int iterations,
             const std::function<void()>& printWork = {})
{
    try {
        QTemporaryDir dir;
        const QString path = benchSet(dir, QStringLiteral("books.qv"), GenerateOptions{10000, 100000, 10, 1});
        if (path.isEmpty())
            return 1;
        compareRuns(name, [&] { ours(path); }, [&] { reference(path); }, iterations, printWork);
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
    });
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
        StockRebuild::rebuild(*connection);
    }, scanAndUpdate, 2, [&work] {
        using Outcome = FifoRun::Outcome;
        std::printf("fifo: %d items issued; priced %d (%.2f%%, %d lines), %d of them noted (%d lines), refused %d\n",
                    work.issued(), work.priced(), percentOf(work.priced(), work.issued()),
                    work.lines[Outcome::Priced] + work.lines[Outcome::Noted], work.items[Outcome::Noted],
                    work.lines[Outcome::Noted], work.items[Outcome::Refused]);
    });
}

const BenchCommand rebuildCommand("rebuild", runRebuild);
const BenchCommand waCommand("wa", runWeightedAverage);
const BenchCommand fifoCommand("fifo", runFifo);

} // namespace
