#include "common/stockbooks/FifoRun.h"

#include "common/stockbooks/FifoLedger.h"

#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <QSet>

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
    for (int i = span.begin; i < span.end; ++i) {
        const Line& line = m_lines.at(i);
        held += line.kind == Issue ? -line.qty : line.qty;
    }
    held = db::roundHalfEven(held, 9);
    if (held < 0)
        return QStringLiteral("截至%1的库存数量为 %2，小于零").arg(m_to.toString(Qt::ISODate), plainNumber(held));

    FifoLedger ledger;
    ledger.setFallbackPrice(firstPrice(balances, span));
    for (const Balance& b : balances)
        move(ledger, Line{0, 0, Receipt, false, b.qty, b.amount});
    QList<Line> issues;
    QList<double> prices;
    for (int i = span.begin; i < span.end; ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind == Issue && line.inRange && line.qty != 0) {
            issues << line;
            prices << priceIssue(ledger, line.qty);
        } else {
            move(ledger, line);
        }
    }
    write(itemId, issues, prices);
    return {};
}

// The price of the first receipt, for stock issued before any came in.
double FifoRun::firstPrice(const QList<Balance>& balances, Span span) const
{
    for (const Balance& b : balances)
        if (b.qty > 0)
            return b.amount / b.qty;
    for (int i = span.begin; i < span.end; ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind != Issue && line.qty > 0)
            return line.amount / line.qty;
    }
    return 0;
}

// A line the run does not price moves the stock at the amount it is booked at.
void FifoRun::move(FifoLedger& ledger, const Line& line)
{
    if (line.qty == 0) {
        ledger.receive(0, line.kind == Issue ? -line.amount : line.amount);
    } else if (line.kind == Issue) {
        if (line.qty > 0)
            ledger.bookIssue(ledger.costIssue(line.qty), line.amount);
        else
            ledger.bookReturn(ledger.costReturn(-line.qty), -line.amount);
    } else if (line.qty > 0) {
        ledger.receive(line.qty, line.amount);
    } else if (line.kind == Receipt) {
        ledger.sendBack(-line.qty, -line.amount);
    } else {
        ledger.lose(-line.qty, -line.amount);
    }
}

// Costs an outbound line of the range and books it at the amount it will be written with, so
// that the stock after it is what a later run reads back from the bills.
double FifoRun::priceIssue(FifoLedger& ledger, double qty)
{
    if (qty > 0) {
        const FifoLedger::Draw draw = ledger.costIssue(qty);
        const double price = db::roundHalfEven(draw.cost / qty, 9);
        ledger.bookIssue(draw, qty * price);
        return price;
    }
    const FifoLedger::Draw draw = ledger.costReturn(-qty);
    const double price = db::roundHalfEven(draw.cost / -qty, 9);
    ledger.bookReturn(draw, -(qty * price));
    return price;
}

void FifoRun::write(qint64 itemId, const QList<Line>& issues, const QList<double>& prices)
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
            m_connection.execute(
                QStringLiteral("UPDATE icstockbillentry SET fPrice = ?1, famount = fqty * ?1 WHERE finterid = ?2 AND fentryid = ?3"),
                {prices.at(i), line.billId, line.entryId});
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
