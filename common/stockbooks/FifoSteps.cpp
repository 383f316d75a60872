#include "common/stockbooks/FifoSteps.h"

#include "common/stockbooks/CostingKinds.h"
#include "common/stockbooks/FifoLedger.h"
#include "common/stockbooks/LastCostDate.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <tuple>

namespace {

// Only a statement the server refused for what it was asked to write is the item's own
// failure; a lost connection, a busy set or a timeout ends the run.
bool refusedForItsRows(const db::DbError& e)
{
    return e.kind() == db::DbError::Kind::Failed;
}

} // namespace

FifoSteps::FifoSteps(db::Connection& connection, const QList<FifoWalk::Line>& lines, QDate from, QDate to)
    : m_connection(connection), m_lines(lines), m_from(from), m_to(to)
{
}

void FifoSteps::add(Item item)
{
    const int place = int(m_items.size());
    for (const FifoWalk::Price& price : std::as_const(item.prices))
        m_rows.push_back(Row{price.line, place, price.price});
    item.prices = {};
    m_written.push_back(Written{item.amountAsRead, false, false, std::nullopt});
    m_items << item;
}

void FifoSteps::write(const Progress& progress)
{
    std::sort(m_rows.begin(), m_rows.end(), [this](const Row& a, const Row& b) {
        const FifoWalk::Line& x = m_lines.at(a.line);
        const FifoWalk::Line& y = m_lines.at(b.line);
        return std::tie(x.billId, x.entryId) < std::tie(y.billId, y.entryId);
    });
    const qsizetype total = qsizetype(m_rows.size());
    qsizetype done = 0;
    do {
        db::Transaction step(m_connection);
        if (m_committed == 0)
            writeRestarts(true);
        done = writeStep(done);
        m_inLastStep = done == total;
        if (m_inLastStep)
            writeLastStep();
        else
            writeTouchedStock();
        step.commit();
        ++m_committed;
        if (progress)
            progress(done, total);
    } while (!m_inLastStep);
}

bool FifoSteps::leftInPart(bool lastKept) const
{
    const int committed = m_committed + (lastKept ? 1 : 0);
    return committed > 0 && !(lastKept && m_inLastStep);
}

// The rows from `from` on that one step writes; returns where it ended.
qsizetype FifoSteps::writeStep(qsizetype from)
{
    const qsizetype total = qsizetype(m_rows.size());
    QElapsedTimer clock;
    clock.start();
    qint64 slowest = 0;
    do {
        const qint64 started = clock.elapsed();
        const qsizetype end = std::min(total, from + m_bounds.rowsAtOnce);
        writeChunk(from, end);
        slowest = std::max(slowest, clock.elapsed() - started);
        from = end;
    } while (from < total && clock.elapsed() + slowest <= m_bounds.stepMs && !othersWait());
    return from;
}

// Whether another session waits for a lock this one holds: the writers' turn, or a line.
bool FifoSteps::othersWait()
{
    return m_connection
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks AS w WHERE NOT w.granted "
                               "AND pg_catalog.pg_backend_pid() = ANY (pg_catalog.pg_blocking_pids(w.pid)))"))
        .toBool();
}

void FifoSteps::writeChunk(qsizetype begin, qsizetype end)
{
    if (begin == end)
        return;
    std::vector<Row> rows;
    rows.reserve(std::size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i)
        if (!m_written.at(std::size_t(m_rows.at(std::size_t(i)).item)).failed)
            rows.push_back(m_rows.at(std::size_t(i)));
    if (rows.empty())
        return;
    if (attempt(rows))
        writeItemByItem(rows);
    else
        count(rows);
}

// The server's refusal of the rows, with nothing of them written; none when they were written.
std::optional<db::DbError> FifoSteps::attempt(const std::vector<Row>& rows)
{
    m_connection.begin();
    try {
        updateLines(rows);
        m_connection.commit();
    } catch (const db::DbError& e) {
        m_connection.rollback();
        if (!refusedForItsRows(e))
            throw;
        return e;
    }
    return std::nullopt;
}

// Each item's rows in a savepoint of its own, to find the items whose lines cannot be written.
void FifoSteps::writeItemByItem(const std::vector<Row>& rows)
{
    QHash<int, std::vector<Row>> byItem;
    QList<int> order;
    for (const Row& row : rows) {
        auto& itemRows = byItem[row.item];
        if (itemRows.empty())
            order << row.item;
        itemRows.push_back(row);
    }
    for (int item : std::as_const(order)) {
        const std::vector<Row>& itemRows = byItem.value(item);
        if (const std::optional<db::DbError> refusal = attempt(itemRows)) {
            m_written[std::size_t(item)].failed = refusal;
            m_failures << Failure{m_items.at(item).id, *refusal};
        } else {
            count(itemRows);
        }
    }
}

void FifoSteps::updateLines(const std::vector<Row>& rows)
{
    QList<QVariantList> values;
    values.reserve(qsizetype(rows.size()));
    for (const Row& row : rows) {
        const FifoWalk::Line& line = m_lines.at(row.line);
        values << QVariantList{line.billId, line.entryId, row.price, amountOf(row)};
    }
    writeLines(m_connection, values);
}

void FifoSteps::writeLines(db::Connection& connection, const QList<QVariantList>& rows)
{
    connection.executeOverRows(QStringLiteral("UPDATE icstockbillentry SET fPrice = v.price, famount = v.amount FROM %1 AS v "
                                              "WHERE icstockbillentry.finterid = v.bill AND icstockbillentry.fentryid = v.entry"),
                               {{QStringLiteral("bill"), QStringLiteral("INTEGER")},
                                {QStringLiteral("entry"), QStringLiteral("INTEGER")},
                                {QStringLiteral("price"), QStringLiteral("REAL")},
                                {QStringLiteral("amount"), QStringLiteral("REAL")}},
                               rows);
}

// What the written rows change in their items' stock.
void FifoSteps::count(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const FifoWalk::Line& line = m_lines.at(row.line);
        const double sign = line.kind == CostingKinds::Issue ? -1 : 1;
        Written& written = m_written[std::size_t(row.item)];
        written.amount += sign * (amountOf(row) - line.amount);
        written.touched = true;
        written.rewritten = true;
    }
}

// The stock of the items whose lines the step rewrote, as those lines leave it.
void FifoSteps::writeTouchedStock()
{
    QList<StockRebuild::ItemSums> sums;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        Written& written = m_written[std::size_t(i)];
        if (!written.touched)
            continue;
        written.touched = false;
        sums << stockSoFar(i);
    }
    if (!sums.isEmpty())
        StockRebuild::writeItems(m_connection, sums);
}

// Every priced item's stock as all its lines leave it, summed as a run written at once sums it;
// where each item's next run starts; and the last costing date, once some item is priced.
void FifoSteps::writeLastStep()
{
    QList<StockRebuild::ItemSums> sums;
    bool priced = false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        Written& written = m_written[std::size_t(i)];
        const Item& item = m_items.at(i);
        if (!item.priced)
            continue;
        if (!written.failed) {
            sums << item.stock;
            priced = true;
        } else if (written.touched) {
            sums << stockSoFar(i);
        }
        written.touched = false;
    }
    if (!sums.isEmpty())
        StockRebuild::writeItems(m_connection, sums);
    writeRestarts(false);
    if (priced)
        LastCostDate::write(m_connection, m_to);
}

// `marking`: the first step's, where a refused item's span is as the run leaves it and a priced
// item's covers the range, until the last step, which writes the priced items' spans as the
// run leaves them. An item that failed stays marked where some of its lines were rewritten, and
// is as it was where none was.
void FifoSteps::writeRestarts(bool marking)
{
    QHash<qint64, FifoRestart::Span> spans;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items.at(i);
        const Written& written = m_written.at(std::size_t(i));
        const FifoRestart::Span marked = item.priced ? FifoRestart::widened(item.before, {m_from, m_to}) : item.after;
        const FifoRestart::Span left = !written.failed ? item.after : written.rewritten ? marked : item.before;
        if (marking && marked != item.before)
            spans.insert(item.id, marked);
        if (!marking && item.priced && left != marked)
            spans.insert(item.id, left);
    }
    if (!spans.isEmpty())
        FifoRestart::writeAll(m_connection, spans);
}

// The item's stock as the lines written so far leave it.
StockRebuild::ItemSums FifoSteps::stockSoFar(qsizetype item) const
{
    return {m_items.at(item).id, m_items.at(item).stock.qty,
            db::roundHalfAway(m_written.at(std::size_t(item)).amount, StockRebuild::Places)};
}

double FifoSteps::amountOf(const Row& row) const
{
    return FifoLedger::lineAmount(m_lines.at(row.line).qty, row.price);
}
