// rebuild, wa, fifo: the current-stock rebuild and the two issue-costing runs on a 10 k goods /
// 100 k bill / 1 M line set. The rebuild is set against a bare INSERT ... SELECT ... GROUP BY of
// the same sums; each costing run against an ordered scan of the same lines plus an update of
// every outbound line's price and amount in one transaction, on the same file.
#include "BenchCommand.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WeightedAverage.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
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

int runBench(const char* name, const std::function<void(const QString&)>& ours,
             const std::function<void(const QString&)>& reference, int iterations)
{
    try {
        QTemporaryDir dir;
        const QString path = benchSet(dir, QStringLiteral("books.qv"), GenerateOptions{10000, 100000, 10, 1}, true);
        if (path.isEmpty())
            return 1;
        compareRuns(name, [&] { ours(path); }, [&] { reference(path); }, iterations);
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
    return runBench("wa", [](const QString& path) {
        const db::ConnectionPtr connection = db::Connection::open(path);
        const Range range = billRange(*connection);
        WeightedAverage::run(*connection, range.from, range.to, 2);
    }, scanAndUpdate, 3);
}

int runFifo()
{
    return runBench("fifo", [](const QString& path) {
        const db::ConnectionPtr connection = db::Connection::open(path);
        const Range range = billRange(*connection);
        QList<qint64> ids;
        for (const FifoCosting::Item& item : FifoCosting::issuedItems(*connection, range.from, range.to))
            ids << item.id;
        FifoRun run(*connection, range.from, range.to, ids);
        for (qint64 id : ids) {
            run.cost(id);
            run.commitIfDue();
        }
        run.finish();
        StockRebuild::rebuild(*connection);
    }, scanAndUpdate, 2);
}

const BenchCommand rebuildCommand("rebuild", runRebuild);
const BenchCommand waCommand("wa", runWeightedAverage);
const BenchCommand fifoCommand("fifo", runFifo);

} // namespace
