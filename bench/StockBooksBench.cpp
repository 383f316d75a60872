// rebuild, wa, fifo, close: the current-stock rebuild, the two issue-costing runs and 期末结账
// on a 10 k goods / 100 k bill / 1 M line set. The rebuild is set against a bare INSERT ...
// SELECT ... GROUP BY of the same sums; each costing run against an ordered scan of the same
// lines plus an update that changes every outbound line's price and amount in one transaction,
// each run on a fresh copy of the set. The costing runs print how many items and lines they
// priced, and how many items they refused. The close of the set's current month (its bills
// checked first) is set against bare SQL writing the same closing and opening rows and the
// first-in-first-out layers the month ends with, the newest receipts up to its end that make up
// each item's closing stock; both print the rows they wrote.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "bench/gen/GeneratedSetLogIn.h"
#include "billframe/store/BillActions.h"
#include "common/stockbooks/FifoCosting.h"
#include "common/stockbooks/FifoRun.h"
#include "common/stockbooks/PeriodClose.h"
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

// `setUp` readies the set once, before any copy of it is made.
int runBench(const char* name, const std::function<void(const QString&)>& ours,
             const std::function<void(const QString&)>& reference, int iterations,
             const std::function<void()>& printWork = {}, Runs runs = Runs::OnOneCopy,
             const std::function<void(const QString&)>& setUp = {})
{
    try {
        const BenchSet set(QStringLiteral("books"), GenerateOptions{10000, 100000, 10, 1});
        if (set.name().isEmpty())
            return 1;
        if (setUp)
            setUp(set.name());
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

// The month the set's books stand in, as its parameters name it.
PeriodClose::Period currentPeriod(db::Connection& connection)
{
    const auto parameter = [&connection](int row) {
        return connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {row}).toString().trimmed().toInt();
    };
    return {parameter(4), parameter(5)};
}

QString firstDay(PeriodClose::Period p)
{
    return QDate(p.year, p.month, 1).toString(Qt::ISODate);
}

// The closing rows and the layers a close of `p` wrote.
struct Closed {
    qint64 rows = 0;
    qint64 layers = 0;
};

Closed closedRows(BareDb& handle, PeriodClose::Period p)
{
    const PeriodClose::Period next = p.next();
    return {handle.value("SELECT count(*) FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 2", {p.year, p.month}).toLongLong(),
            handle.value("SELECT count(*) FROM tblFifoLayer WHERE fyear = ? AND fperiod = ?", {next.year, next.month}).toLongLong()};
}

// The month's bills checked, as a month is before it is closed: through 审核, on a server the
// administrator logged in to the set's functions, through which a clerk's program checks them.
void checkCurrentMonth(const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    std::optional<GeneratedSetLogIn> administrator;
    if (connection->isServer())
        administrator.emplace(*connection);
    const PeriodClose::Period p = currentPeriod(*connection);
    QList<qint64> ids;
    connection->forEachRow(QStringLiteral("SELECT finterid FROM icstockbill WHERE fdate >= ? AND fdate < ?"),
                           {firstDay(p), firstDay(p.next())}, [&ids](const db::RowView& row) { ids << row.integer(0); });
    if (const ActionResult checked = BillActions::checkBills(*connection, GeneratedSetLogIn::kAdministrator, ids); !checked.done)
        throw std::runtime_error("the month's bills were not checked: " + checked.message.toStdString());
}

// The close as the program makes it: on a server the administrator logged in to the set's
// functions, through which it closes.
Closed closeOurs(const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    if (connection->isServer())
        GeneratedSetLogIn::logIn(*connection);
    const PeriodClose::Period p = currentPeriod(*connection);
    const qint64 defaultStock = connection->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 47")).toLongLong();
    if (const QString refused = PeriodClose::close(*connection, p, defaultStock); !refused.isEmpty())
        throw std::runtime_error("the close was refused: " + refused.toStdString());
    BareDb handle(path);
    return closedRows(handle, p);
}

// The same rows in bare SQL: the month's closing balance per warehouse, item and unit, the
// item's value shared out by units and the heaviest row taking what rounding leaves; the next
// month's opening rows; and each item's layers, its newest receipts up to the month's end that
// make up its closing stock.
Closed closeBare(const QString& path)
{
    BareDb handle(path);
    const QByteArray year = handle.value("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 4").trimmed();
    const QByteArray month = handle.value("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 5").trimmed();
    const PeriodClose::Period p{year.toInt(), month.toInt()};
    const PeriodClose::Period next = p.next();
    const QString from = firstDay(p);
    const QString to = firstDay(next);
    handle.begin();
    handle.run("WITH m AS ("
               " SELECT h.fstockid1 AS fstockid, e.fitemid, e.funitid,"
               "  CASE WHEN h.ftrantype IN (3, 4, 8, 9) THEN CASE WHEN h.frob = 1 THEN abs(coalesce(e.fqty, 0)) ELSE -coalesce(e.fqty, 0) END"
               "   ELSE coalesce(e.fqty, 0) END AS q,"
               "  CASE WHEN h.ftrantype IN (3, 4, 8, 9) THEN CASE WHEN h.frob = 1 THEN abs(e.famount) ELSE -e.famount END"
               "   ELSE e.famount END AS a,"
               "  CASE WHEN h.ftrantype IN (3, 4, 8, 9) THEN CASE WHEN h.frob = 1 THEN abs(e.famounttax) ELSE -e.famounttax END"
               "   ELSE e.famounttax END AS t"
               " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"
               " WHERE h.fcancellation = 0 AND h.ftrantype BETWEEN 1 AND 9 AND h.fdate >= ? AND h.fdate < ?"
               " UNION ALL SELECT h.fstockid2, e.fitemid, e.funitid,"
               "  CASE WHEN h.frob = 1 THEN -abs(coalesce(e.fqty, 0)) ELSE coalesce(e.fqty, 0) END,"
               "  CASE WHEN h.frob = 1 THEN -abs(e.famount) ELSE e.famount END,"
               "  CASE WHEN h.frob = 1 THEN -abs(e.famounttax) ELSE e.famounttax END"
               " FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"
               " WHERE h.fcancellation = 0 AND h.ftrantype = 9 AND h.fdate >= ? AND h.fdate < ?"
               " UNION ALL SELECT fstockid, fitemid, funitid, coalesce(fqty, 0), famount, famounttax FROM tblStockBal"
               " WHERE fyear IS NULL AND coalesce(ftypeid, 0) = 0),"
               " item AS (SELECT fitemid, sum(q) AS q, sum(a) AS a FROM m GROUP BY fitemid),"
               " place AS (SELECT m.fstockid, m.fitemid, m.funitid, sum(m.q) AS q, sum(m.t) AS t, item.q AS iq, item.a AS ia"
               "  FROM m JOIN item ON item.fitemid = m.fitemid GROUP BY m.fstockid, m.fitemid, m.funitid, item.q, item.a),"
               " shared AS (SELECT place.*, CASE WHEN iq <> 0 THEN round(CAST(ia * q / iq AS numeric), 2) ELSE 0 END AS share FROM place),"
               " ranked AS (SELECT shared.*, sum(share) OVER (PARTITION BY fitemid) AS shares,"
               "  row_number() OVER (PARTITION BY fitemid ORDER BY abs(q) DESC, fstockid, funitid) AS heaviest FROM shared)"
               " INSERT INTO tblStockBal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid)"
               " SELECT ?, ?, q, CASE WHEN heaviest = 1 THEN ia - (shares - share) ELSE share END, t, funitid, 2, fstockid, fitemid"
               " FROM ranked",
               {from, to, from, to, p.year, p.month});
    handle.run("WITH closing AS MATERIALIZED (SELECT fitemid, sum(fqty) AS qty FROM tblStockBal"
               "  WHERE fyear = ? AND fperiod = ? AND ftypeid = 2 GROUP BY fitemid HAVING sum(fqty) > 0),"
               " newest AS (SELECT e.fitemid, e.fqty, e.famount, c.qty AS closing,"
               "  sum(e.fqty) OVER (PARTITION BY e.fitemid ORDER BY h.fdate DESC, h.finterid DESC, e.fentryid DESC) AS upto,"
               "  row_number() OVER (PARTITION BY e.fitemid ORDER BY h.fdate DESC, h.finterid DESC, e.fentryid DESC) AS n"
               "  FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid JOIN closing AS c ON c.fitemid = e.fitemid"
               "  WHERE h.fcancellation = 0 AND h.ftrantype IN (1, 5) AND e.fqty > 0 AND h.fdate < ?),"
               " layer AS (SELECT fitemid, n, famount / fqty AS price,"
               "  CASE WHEN upto > closing THEN closing - (upto - fqty) ELSE fqty END AS qty FROM newest WHERE upto - fqty < closing)"
               " INSERT INTO tblFifoLayer (fyear, fperiod, fitemid, flayer, fqty, famount)"
               " SELECT ?, ?, fitemid, n, qty, round(CAST(price * qty AS numeric), 2) FROM layer",
               {p.year, p.month, to, next.year, next.month});
    handle.run("INSERT INTO tblStockBal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid)"
               " SELECT ?, ?, fqty, famount, famounttax, funitid, 1, fstockid, fitemid FROM tblStockBal"
               " WHERE fyear = ? AND fperiod = ? AND ftypeid = 2",
               {next.year, next.month, p.year, p.month});
    handle.run("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 4", {QString::number(next.year)});
    handle.run("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 5", {QString::number(next.month)});
    handle.commit();
    return closedRows(handle, p);
}

int runClose()
{
    Closed ours, bare;
    return runBench("close", [&ours](const QString& path) { ours = closeOurs(path); },
                    [&bare](const QString& path) { bare = closeBare(path); }, 2, [&ours, &bare] {
        std::printf("close: ours wrote %lld closing rows and %lld layers, the reference %lld closing rows and %lld layers\n",
                    ours.rows, ours.layers, bare.rows, bare.layers);
    }, Runs::Fresh, checkCurrentMonth);
}

const BenchCommand rebuildCommand("rebuild", runRebuild);
const BenchCommand waCommand("wa", runWeightedAverage);
const BenchCommand fifoCommand("fifo", runFifo);
const BenchCommand closeCommand("close", runClose);

} // namespace
