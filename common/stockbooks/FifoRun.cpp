#include "common/stockbooks/FifoRun.h"

#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <QSet>
#include <cmath>

namespace {

constexpr int Receipt = 1;
constexpr int Issue = 3;
constexpr int Count = 5;

// A batch of priced items is committed after this many items or this long, whichever comes
// first, so that other programs are not kept waiting long for the write lock.
constexpr int kBatchItems = 500;
constexpr qint64 kBatchMs = 300;

// Up to this many items the lines are read item by item through the item index; more items
// are read faster in one pass over the bills of the kinds.
constexpr int kIndexedItems = 200;

struct Layer {
    double qty = 0;
    double amount = 0;
    double price = 0;
};

// A line of the range that draws on the layers in its turn: an outbound line, priced, or a
// stock-count loss, which keeps its own price.
struct Draw {
    double billQty = 0;   // the quantity to cost, as on the bill (a loss as a positive quantity)
    double draws = 0;     // what it still takes from the layers after red offsets
    double cost = 0;
    bool priced = true;
};

// Takes layers from `rows` (newest first) until `need` is covered. With nothing to cover, one
// empty layer keeps the price of the stock drawn last, to which returns go back.
QList<Layer> takeLayers(const QList<std::pair<double, double>>& rows, double need)
{
    QList<Layer> layers;
    for (const auto& [q, a] : rows) {
        if (q == 0)
            continue;   // no quantity, no price: nothing to take from it
        if (need <= 0) {
            if (layers.isEmpty() && q > 0)
                layers << Layer{0, 0, a / q};
            if (!layers.isEmpty())
                break;
            continue;
        }
        Layer layer;
        if (q >= need) {
            layer = Layer{need, db::roundHalfEven(need * a / q, 2), 0};
            need = 0;
        } else {
            layer = Layer{q, db::roundHalfEven(a, 2), 0};
            need -= q;
        }
        layer.price = layer.qty != 0 ? layer.amount / layer.qty : 0;
        layers << layer;
    }
    return layers;
}

// Sets red line `red` against the positive outbound lines of `order`, nearest first.
void offset(QList<Draw>& lines, int red, const QList<int>& order)
{
    double r = lines[red].draws;
    for (int i : order) {
        if (r == 0)
            return;
        Draw& p = lines[i];
        if (p.draws <= 0 || !p.priced)
            continue;
        if (std::abs(r) > p.draws) {
            r += p.draws;
            lines[red].draws += p.draws;
            p.draws = 0;
        } else {
            p.draws += r;
            r = 0;
            lines[red].draws = 0;
        }
    }
}

void offsetRedLines(QList<Draw>& lines)
{
    QList<int> reds;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].draws < 0)
            reds << i;
    for (int red : reds) {
        QList<int> earlier;
        for (int i = red - 1; i >= 0; --i)
            earlier << i;
        offset(lines, red, earlier);
    }
    for (int red = 0; red < lines.size(); ++red) {
        if (lines[red].draws >= 0)
            continue;
        QList<int> later;
        for (int i = red + 1; i < lines.size(); ++i)
            later << i;
        offset(lines, red, later);
    }
}

// Costs a line on the layers oldest first, at the layers as the lines before it left them, and
// takes what it draws from them. What the layers cannot cover is costed at the newest price.
void drawOn(Draw& line, QList<Layer>& layers)
{
    const double s = line.billQty;
    double r = line.draws;
    double t = 0;
    double c = 0;
    for (int k = int(layers.size()) - 1; k >= 0 && t < s; --k) {
        Layer& layer = layers[k];
        if (layer.qty == 0)
            continue;
        const double lq = layer.qty;
        const double la = layer.amount;
        if (s > t + lq) {
            c += la;
            t += lq;
        } else {
            c += db::roundHalfEven((s - t) * la / lq, 6);
            t = s;
        }
        if (r > lq) {
            layer.qty = 0;
            layer.amount = 0;
            r -= lq;
        } else {
            layer.qty -= r;
            layer.amount = layer.qty * layer.price;
            r = 0;
        }
    }
    if (t < s && !layers.isEmpty())
        c += db::roundHalfEven((s - t) * layers.first().price, 6);
    line.cost = c;
}

// A red line goes back where the goods were last drawn from: the oldest layer still holding
// stock, else the newest. It is costed at that layer's price, so never above the layers.
void giveBack(Draw& line, QList<Layer>& layers)
{
    if (layers.isEmpty())
        return;
    int k = int(layers.size()) - 1;
    while (k > 0 && layers[k].qty <= 0)
        --k;
    Layer& layer = layers[k];
    line.cost = db::roundHalfEven(line.billQty * layer.price, 6);
    layer.qty -= line.draws;
    layer.amount = layer.qty * layer.price;
}

void walk(QList<Draw>& lines, QList<Layer>& layers)
{
    for (Draw& line : lines) {
        if (line.billQty < 0)
            giveBack(line, layers);
        else
            drawOn(line, layers);
    }
}

QString plainNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

FifoRun::FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds)
    : m_connection(connection), m_from(from), m_to(to)
{
    readBalances(itemIds);
    readLines(itemIds);
}

FifoRun::~FifoRun()
{
    if (!m_batchOpen)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // The connection has gone: nothing of the batch was committed.
    }
}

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
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
    for (qint64 id : itemIds)
        m_connection.execute(QStringLiteral("INSERT OR IGNORE INTO temp.fifo_items (id) VALUES (?)"), {id});
    // CROSS JOIN keeps the items as the outer loop, which pays only for few items.
    const QString join = itemIds.size() <= kIndexedItems ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN");
    qint64 current = 0;
    m_connection.forEachRow(
        QStringLiteral("SELECT c.id, h.ftrantype, h.finterid, e.fentryid, e.fqty, e.famount, h.fdate >= ?1 "
                       "FROM temp.fifo_items AS c %1 icstockbillentry AS e ON e.fitemid = c.id %1 icstockbill AS h "
                       "ON h.finterid = e.finterid WHERE h.fcancellation = 0 AND h.ftrantype IN (?3, ?4, ?5) AND h.fdate < ?2 "
                       "ORDER BY c.id, h.fdate, h.finterid, e.fentryid").arg(join),
        {m_from.toString(Qt::ISODate), m_to.addDays(1).toString(Qt::ISODate), Receipt, Issue, Count},
        [&](const db::RowView& row) {
            const qint64 item = row.integer(0);
            if (item != current || m_lines.isEmpty()) {
                current = item;
                m_spans.insert(item, Span{int(m_lines.size()), int(m_lines.size())});
            }
            m_lines << Line{row.integer(2), int(row.integer(3)), int(row.integer(1)), row.integer(6) != 0,
                            row.number(4), row.number(5)};
            ++m_spans[item].end;
        });
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
}

QString FifoRun::cost(qint64 itemId)
{
    const Span span = m_spans.value(itemId);
    const QList<Balance> balances = m_balances.value(itemId);
    double held = 0;
    for (const Balance& b : balances)
        held += b.qty;
    QList<Line> issues;
    QList<Draw> draws;
    double drawn = 0;
    QList<std::pair<double, double>> newestFirst;
    for (int i = span.begin; i < span.end; ++i) {
        const Line& line = m_lines.at(i);
        held += line.kind == Issue ? -line.qty : line.qty;
        if (!line.inRange)
            continue;
        if (line.kind == Issue) {
            issues << line;
            draws << Draw{line.qty, line.qty, 0, true};
            drawn += line.qty;
        } else if (line.kind == Count && line.qty < 0) {
            draws << Draw{-line.qty, -line.qty, 0, false};
            drawn -= line.qty;
        }
    }
    held = db::roundHalfEven(held, 9);
    if (held < 0)
        return QStringLiteral("截至%1的库存数量为 %2，小于零").arg(m_to.toString(Qt::ISODate), plainNumber(held));

    for (int i = span.end - 1; i >= span.begin; --i) {
        const Line& line = m_lines.at(i);
        if (line.kind == Receipt || (line.kind == Count && line.qty > 0))
            newestFirst.emplace_back(line.qty, line.amount);
    }
    for (const Balance& b : balances)
        newestFirst.emplace_back(b.qty, b.amount);
    QList<Layer> layers = takeLayers(newestFirst, held + drawn);

    offsetRedLines(draws);
    walk(draws, layers);
    QList<double> costs;
    costs.reserve(issues.size());
    for (const Draw& line : draws)
        if (line.priced)
            costs << line.cost;
    write(itemId, issues, costs);
    return {};
}

void FifoRun::write(qint64 itemId, const QList<Line>& issues, const QList<double>& costs)
{
    if (!m_batchOpen) {
        m_connection.begin();
        m_batchOpen = true;
        m_batchClock.start();
    }
    {
        db::Transaction item(m_connection);
        for (int i = 0; i < issues.size(); ++i) {
            const Line& line = issues.at(i);
            if (line.qty == 0)
                continue;
            const double price = db::roundHalfEven(costs.at(i) / line.qty, 9);
            m_connection.execute(
                QStringLiteral("UPDATE icstockbillentry SET fPrice = ?1, famount = fqty * ?1 WHERE finterid = ?2 AND fentryid = ?3"),
                {price, line.billId, line.entryId});
        }
        StockRebuild::rebuildItem(m_connection, itemId);
        item.commit();
    }
    m_priced = true;
    ++m_batchItems;
}

bool FifoRun::commitIfDue()
{
    if (!m_batchOpen || (m_batchItems < kBatchItems && m_batchClock.elapsed() < kBatchMs))
        return false;
    commitBatch();
    return true;
}

void FifoRun::finish()
{
    if (!m_priced)
        return;
    if (!m_batchOpen) {
        m_connection.begin();
        m_batchOpen = true;
    }
    LastCostDate::write(m_connection, m_to);
    commitBatch();
    m_priced = false;
}

void FifoRun::commitBatch()
{
    try {
        m_connection.commit();
    } catch (...) {
        m_connection.rollback();
        m_batchOpen = false;
        throw;
    }
    m_batchOpen = false;
    m_batchItems = 0;
}
