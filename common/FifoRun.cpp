/*
 * Costs many items first-in-first-out from one reading of the data. The constructor loads balances
 * and bill lines into memory, cost() then prices one item at a time from them, and write() stores
 * the result inside a batch transaction that finish() commits. Reading once is enough because
 * cost() changes only the price and amount of issue lines, and it uses neither in its sums. The
 * batch spans several cost() calls, so the last one stays open until finish() or the destructor
 * ends it.
 */
#include "common/FifoRun.h"

#include "common/LastCostDate.h"
#include "common/OpeningRule.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <QSet>
#include <cmath>

namespace {

constexpr int Receipt = 1;
constexpr int Issue = 3;

// A batch of priced items is committed after this many items or this long, whichever comes
// first, so that other programs are not kept waiting long for the write lock.
constexpr int kBatchItems = 500;
constexpr qint64 kBatchMs = 300;

// Up to this many items the lines are read item by item through the item index; more items
// are read faster in one pass over the bills of the two kinds.
constexpr int kIndexedItems = 200;

struct Layer {
    double qty = 0;
    double amount = 0;
    double price = 0;
};

// billQty is what gets costed and stays fixed; draws is lowered by the offsetting and decides what
// leaves the layers.
struct IssueLine {
    double billQty = 0;   // the line's quantity as on the bill
    double draws = 0;     // what it still takes from the layers after red offsets
    double cost = 0;
};

// Takes layers from `rows` (newest first) until `need` is covered.
QList<Layer> takeLayers(const QList<std::pair<double, double>>& rows, double need)
{
    QList<Layer> layers;
    for (const auto& [q, a] : rows) {
        if (need <= 0)
            break;
        if (q == 0)
            continue;   // no quantity, no price: nothing to take from it
        Layer layer;
        // The row that meets the need is cut to size: 6 needed from 8 for 20.00 gives 6 for 15.00.
        // An exact match ends here too.
        if (q >= need) {
            layer = Layer{need, db::roundHalfEven(need * a / q, 2), 0};
            need = 0;
        } else {
            layer = Layer{q, db::roundHalfEven(a, 2), 0};
            need -= q;
        }
        // Taken from the rounded amount, so that quantity times price gives the layer's amount
        // again, up to floating-point error, when walk() draws part of it.
        layer.price = layer.qty != 0 ? layer.amount / layer.qty : 0;
        layers << layer;
    }
    return layers;
}

// Sets red line `red` against the positive lines of `order`, nearest first.
void offset(QList<IssueLine>& lines, int red, const QList<int>& order)
{
    double r = lines[red].draws;
    for (int i : order) {
        if (r == 0)
            return;
        IssueLine& p = lines[i];
        if (p.draws <= 0)
            continue;
        if (std::abs(r) > p.draws) {
            r += p.draws;
            lines[red].draws += p.draws;
            p.draws = 0;
        } else {
            // The positive line is large enough here: 6 with a red -4 still draws 2, and the red
            // line draws nothing.
            p.draws += r;
            r = 0;
            lines[red].draws = 0;
        }
    }
}

void offsetRedLines(QList<IssueLine>& lines)
{
    QList<int> reds;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].draws < 0)
            reds << i;
    // The list was filled from the end, so the latest red line gets first pick of the issues
    // before it.
    for (int red : reds) {
        QList<int> earlier;
        for (int i = red - 1; i >= 0; --i)
            earlier << i;
        offset(lines, red, earlier);
    }
    // The second pass runs forward and touches only red lines with a remainder left from the
    // first.
    for (int red = 0; red < lines.size(); ++red) {
        if (lines[red].draws >= 0)
            continue;
        QList<int> later;
        for (int i = red + 1; i < lines.size(); ++i)
            later << i;
        offset(lines, red, later);
    }
}

// Costs each line on the layers oldest first, at the layers as the lines before it left them.
void walk(QList<IssueLine>& lines, QList<Layer>& layers)
{
    for (IssueLine& line : lines) {
        const double q = line.billQty;
        const double s = std::abs(q);
        // An issue of 6 that a red line reduced to 2 is costed for the full 6 but takes only 2 out
        // of the layers.
        double r = line.draws;
        double t = 0;
        double c = 0;
        for (int k = int(layers.size()) - 1; k >= 0; --k) {
            Layer& layer = layers[k];
            // Drained layers are passed over, which also keeps lq from being zero in the division
            // below.
            if (layer.qty == 0)
                continue;
            const double lq = layer.qty;
            const double la = layer.amount;
            const bool completes = !(s > t + lq);
            if (completes) {
                c += db::roundHalfEven((q - t) * la / lq, 6);
                t = s;
                line.cost = c;
            } else {
                c += la;
                t += lq;
            }
            if (r > lq) {
                layer.qty = 0;
                layer.amount = 0;
                r -= lq;
            } else {
                // A negative r, from a red line without a match, makes the layer grow at its own
                // price.
                layer.qty -= r;
                layer.amount = layer.qty * layer.price;
                r = 0;
            }
            if (completes)
                break;
        }
    }
}

} // namespace

FifoRun::FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds)
    : m_connection(connection), m_from(from), m_to(to)
{
    readBalances(itemIds);
    readLines(itemIds);
}

// An open batch is committed here, not dropped, even while another exception unwinds. A destructor
// must not throw, so a caller that needs to hear of a failed commit calls finish() itself.
FifoRun::~FifoRun()
{
    try {
        finish();
    } catch (...) {
        // The batch has been rolled back: its items stay as they were.
    }
}

// Reads all counted balance rows and keeps those of the chosen items. The rowid order is preserved
// for cost(), which lists them after the receipts.
void FifoRun::readBalances(const QList<qint64>& itemIds)
{
    const QSet<qint64> chosen(itemIds.begin(), itemIds.end());
    m_connection.forEachRow(
        QStringLiteral("SELECT bal.fitemid, bal.fqty, bal.famount FROM tblStockBal AS bal WHERE %1 ORDER BY bal.rowid")
            .arg(OpeningRule::countedBalance(QStringLiteral("bal"))),
        {}, [&](const db::RowView& row) {
            const qint64 item = row.integer(0);
            if (chosen.contains(item))
                m_balances[item] << Balance{row.number(1), row.number(2)};
        });
}

void FifoRun::readLines(const QList<qint64>& itemIds)
{
    m_connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fifo_items (id INTEGER PRIMARY KEY)"));
    // The temp table lives as long as the connection, so rows of an earlier run may still be
    // there.
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
    // OR IGNORE lets the same item appear twice in the list without breaking the primary key.
    for (qint64 id : itemIds)
        m_connection.execute(QStringLiteral("INSERT OR IGNORE INTO temp.fifo_items (id) VALUES (?)"), {id});
    // CROSS JOIN keeps the items as the outer loop, which pays only for few items.
    const QString join = itemIds.size() <= kIndexedItems ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN");
    qint64 current = 0;
    // The date range is a selected flag rather than a filter, since stock on hand needs the lines
    // outside it as well. Sorting by item first keeps each item's lines together, so one begin and
    // end pair describes them.
    m_connection.forEachRow(
        QStringLiteral("SELECT c.id, h.ftrantype, h.finterid, e.fentryid, e.fqty, e.famount, h.fdate >= ?1 AND h.fdate < ?2 "
                       "FROM temp.fifo_items AS c %1 icstockbillentry AS e ON e.fitemid = c.id %1 icstockbill AS h "
                       "ON h.finterid = e.finterid WHERE h.fcancellation = 0 AND h.ftrantype IN (?3, ?4) "
                       "ORDER BY c.id, h.fdate, h.finterid, e.fentryid").arg(join),
        {m_from.toString(Qt::ISODate), m_to.addDays(1).toString(Qt::ISODate), Receipt, Issue},
        [&](const db::RowView& row) {
            const qint64 item = row.integer(0);
            // The empty check covers a first item whose id is 0, the starting value of `current`.
            if (item != current || m_lines.isEmpty()) {
                current = item;
                m_spans.insert(item, Span{int(m_lines.size()), int(m_lines.size())});
            }
            m_lines << Line{row.integer(2), int(row.integer(3)), row.integer(1) == Issue, row.integer(6) != 0,
                            row.number(4), row.number(5)};
            ++m_spans[item].end;
        });
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
}

bool FifoRun::cost(qint64 itemId)
{
    const Span span = m_spans.value(itemId);
    const QList<Balance> balances = m_balances.value(itemId);
    double held = 0;
    for (const Balance& b : balances)
        held += b.qty;
    QList<Line> issues;
    double issued = 0;
    for (int i = span.begin; i < span.end; ++i) {
        const Line& line = m_lines.at(i);
        // Stock is balances plus receipts minus issues over all dates: 5 + 10 - 12 leaves 3. Only
        // issues inside the range are also collected for pricing.
        held += line.issue ? -line.qty : line.qty;
        if (line.issue && line.inRange) {
            issues << line;
            issued += line.qty;
        }
    }
    // Rounded so that floating-point residue does not refuse an item whose stock is really zero. A
    // refused item writes nothing and leaves an open batch as it is.
    if (db::roundHalfEven(held, 9) < 0)
        return false;

    QList<std::pair<double, double>> newestFirst;
    // The lines are stored oldest first, so going backwards gives the order takeLayers() expects,
    // with the balances added last as the oldest stock.
    for (int i = span.end - 1; i >= span.begin; --i)
        if (!m_lines.at(i).issue)
            newestFirst.emplace_back(m_lines.at(i).qty, m_lines.at(i).amount);
    for (const Balance& b : balances)
        newestFirst.emplace_back(b.qty, b.amount);
    QList<Layer> layers = takeLayers(newestFirst, db::roundHalfEven(held, 9) + issued);

    QList<IssueLine> lines;
    lines.reserve(issues.size());
    for (const Line& line : issues)
        lines << IssueLine{line.qty, line.qty, 0};
    offsetRedLines(lines);
    walk(lines, layers);
    QList<double> costs;
    costs.reserve(lines.size());
    for (const IssueLine& line : lines)
        costs << line.cost;
    write(issues, costs);
    return true;
}

void FifoRun::write(const QList<Line>& issues, const QList<double>& costs)
{
    // The batch opens with the first item to be written, so the write lock is not taken for
    // refused items, and the clock measures the time since then.
    if (!m_batchOpen) {
        m_connection.begin();
        m_batchOpen = true;
        m_batchClock.start();
    }
    {
        // Nested inside the batch: if an update fails, this item alone is undone, and the items
        // priced before it stay in the open batch.
        db::Transaction item(m_connection);
        for (int i = 0; i < issues.size(); ++i) {
            const Line& line = issues.at(i);
            // Avoids dividing by zero; the line keeps its stored price and amount.
            if (line.qty == 0)
                continue;
            const double price = db::roundHalfEven(costs.at(i) / line.qty, 9);
            m_connection.execute(
                QStringLiteral("UPDATE icstockbillentry SET fPrice = ?1, famount = fqty * ?1 WHERE finterid = ?2 AND fentryid = ?3"),
                {price, line.billId, line.entryId});
        }
        item.commit();
    }
    // Set only after the item's own commit, so a batch whose sole item failed does not move the
    // last costing date.
    m_batchPriced = true;
    ++m_batchItems;
    endBatchIfDue();
}

void FifoRun::endBatchIfDue()
{
    // The time is checked only after an item has been written. A caller that pauses between items
    // keeps the batch open until the next write or finish().
    if (m_batchItems >= kBatchItems || m_batchClock.elapsed() >= kBatchMs)
        finish();
}

void FifoRun::finish()
{
    // Makes repeated calls harmless, including the destructor's after an explicit finish().
    if (!m_batchOpen)
        return;
    try {
        // Written in the same transaction as the prices, so the date and the costs it stands for
        // are kept or lost together.
        if (m_batchPriced)
            LastCostDate::write(m_connection, m_to);
        m_connection.commit();
    } catch (...) {
        m_connection.rollback();
        // Cleared before rethrowing so that the destructor does not try to commit the failed batch
        // again.
        m_batchOpen = false;
        throw;
    }
    m_batchOpen = false;
    m_batchItems = 0;
    m_batchPriced = false;
}
