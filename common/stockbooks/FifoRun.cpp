#include "common/stockbooks/FifoRun.h"

#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr int Receipt = 1;
constexpr int Issue = 3;
constexpr int Count = 5;

using Refusal = FifoWalk::Refusal;

// A batch of priced items is committed after this many items or this long, whichever comes
// first, so that other programs are not kept waiting long for the write lock.
constexpr int kBatchItems = 500;
constexpr qint64 kBatchMs = 300;

// Up to this many items the lines are read item by item through the item index; more items
// are read faster in one pass over the bills of the kinds.
constexpr int kIndexedItems = 200;

// The most outbound lines one statement prices.
constexpr qsizetype kPriceBlock = 32;

QString isoDay(QDate day)
{
    return day.toString(Qt::ISODate);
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
    m_restarts = FifoRestart::read(connection);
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
                m_balances[item] << FifoWalk::Balance{row.number(1), row.number(2)};
        });
}

void FifoRun::readLines(const QList<qint64>& itemIds)
{
    m_connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fifo_items (id INTEGER PRIMARY KEY)"));
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
    for (qint64 id : itemIds)
        m_connection.execute(QStringLiteral("INSERT INTO temp.fifo_items (id) VALUES (?) ON CONFLICT (id) DO NOTHING"), {id});
    // CROSS JOIN keeps the items as the outer loop, which pays only for few items.
    const QString join = itemIds.size() <= kIndexedItems ? QStringLiteral("CROSS JOIN") : QStringLiteral(",");
    qint64 current = 0;
    m_connection.forEachRow(
        QStringLiteral("SELECT c.id, h.ftrantype, h.finterid, e.fentryid, e.fqty, e.famount, "
                       "CAST(julianday(substr(h.fdate, 1, 10)) + 0.5 AS INTEGER) "
                       "FROM temp.fifo_items AS c %1 icstockbillentry AS e %1 icstockbill AS h "
                       "WHERE e.fitemid = c.id AND h.finterid = e.finterid "
                       "AND h.fcancellation = 0 AND h.ftrantype IN (?2, ?3, ?4) AND h.fdate < ?1 "
                       "ORDER BY c.id, h.fdate, h.finterid, e.fentryid").arg(join),
        {isoDay(m_to.addDays(1)), Receipt, Issue, Count},
        [&](const db::RowView& row) {
            const qint64 item = row.integer(0);
            if (item != current || m_lines.isEmpty()) {
                current = item;
                m_spans.insert(item, Span{int(m_lines.size()), int(m_lines.size())});
            }
            m_lines << FifoWalk::Line{row.integer(2), int(row.integer(3)), int(row.integer(1)), row.integer(6),
                                      row.number(4), row.number(5)};
            ++m_spans[item].end;
        });
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
}

FifoRun::Outcome FifoRun::cost(qint64 itemId)
{
    const FifoRestart::Span restart = m_restarts.value(itemId);
    if (restart.isValid() && restart.from < m_from)
        return refuse(itemId, Refusal{Refusal::LeftUnpriced, 0, -1, restart.from});
    const Span span = m_spans.value(itemId);
    const FifoWalk::Result result =
        FifoWalk::walk(m_balances.value(itemId), m_lines, span.begin, span.end, m_from, firstPrice(itemId, span));
    if (result.refusal.cause != Refusal::None)
        return refuse(itemId, result.refusal);
    write(itemId, result.prices);
    if (result.leftover.isValid())
        return Outcome{Outcome::Noted, note(result.leftover), int(result.prices.size())};
    return Outcome{Outcome::Priced, {}, int(result.prices.size())};
}

// What a unit of the item's first receipt cost, wherever it lies.
double FifoRun::firstPrice(qint64 itemId, Span span)
{
    for (const FifoWalk::Balance& b : m_balances.value(itemId))
        if (b.qty > 0)
            return b.amount / b.qty;
    for (int i = span.begin; i < span.end; ++i) {
        const FifoWalk::Line& line = m_lines.at(i);
        if (line.kind != Issue && line.qty > 0)
            return line.amount / line.qty;
    }
    const db::Recordset rs = m_connection.query(
        QStringLiteral("SELECT e.fqty, e.famount FROM icstockbillentry AS e JOIN icstockbill AS h ON h.finterid = e.finterid "
                       "WHERE e.fitemid = ? AND h.fcancellation = 0 AND h.ftrantype IN (?, ?) AND e.fqty > 0 AND h.fdate >= ? "
                       "ORDER BY h.fdate, h.finterid, e.fentryid LIMIT 1"),
        {itemId, Receipt, Count, isoDay(m_to.addDays(1))});
    if (rs.rows().isEmpty())
        return 0;
    return std::max(0.0, rs.rows().at(0).at(1).toDouble() / rs.rows().at(0).at(0).toDouble());
}

// Records, in the batch, what the refusal leaves unpriced: the range asked for, and what earlier
// refusals left before it.
FifoRun::Outcome FifoRun::refuse(qint64 itemId, const Refusal& refusal)
{
    openBatch();
    const FifoRestart::Span restart = FifoRestart::widened(m_restarts.value(itemId), {refusal.costFrom, m_to});
    {
        db::Transaction item(m_connection);
        FifoRestart::write(m_connection, itemId, restart);
        item.commit();
    }
    m_restarts.insert(itemId, restart);
    ++m_batchItems;
    return Outcome{Outcome::Refused, reason(refusal), 0};
}

QString FifoRun::reason(const Refusal& refusal)
{
    const QString from = isoDay(refusal.costFrom);
    switch (refusal.cause) {
    case Refusal::LeftUnpriced:
        return QStringLiteral("%1起的单据在以前的核算中未能核算。请从%1起核算。").arg(from);
    case Refusal::StartBelowZero:
        return QStringLiteral("%1之前的库存数量为 %2，小于零，所缺的数量要由以后的入库补足。请从%3起核算。")
            .arg(isoDay(m_from), plainNumber(refusal.qty), from);
    case Refusal::EndBelowZero: {
        QString owing;
        if (refusal.line >= 0) {
            const FifoWalk::Line& line = m_lines.at(refusal.line);
            owing = (line.kind == Issue ? QStringLiteral("，单据%1出库的数量尚无入库补足") : QStringLiteral("，单据%1减少的数量尚无入库补足"))
                        .arg(billText(line));
        }
        return QStringLiteral("截至%1的库存数量为 %2，小于零%3。请先补录或修正入库、盘点单据，或把截止日期延至库存不再小于零之后，再从%4起核算。")
            .arg(isoDay(m_to), plainNumber(refusal.qty), owing, from);
    }
    default:
        break;
    }
    const QString effect = refusal.cause == Refusal::NegativePrice ? QStringLiteral("使出库单价小于零")
                                                                   : QStringLiteral("使剩余库存的金额小于零");
    if (refusal.line < 0)
        return QStringLiteral("初始数据或单据的金额与数量不符，%1。请检查初始数据和入库、盘点单据的金额后，再从%2起核算。").arg(effect, from);
    const FifoWalk::Line& line = m_lines.at(refusal.line);
    const QString bill = billText(line);
    if (FifoWalk::costedByRuns(line))
        return QStringLiteral("%1单据%2尚未按先进先出法核算，其金额与成本相差太大，%3。请从%4起核算。")
            .arg(line.kind == Issue ? QStringLiteral("出库") : QStringLiteral("盘亏"), bill, effect, from);
    return QStringLiteral("单据%1的金额与其货品的成本相差太大，%2。请修正该单据的单价后，再从%3起核算。").arg(bill, effect, from);
}

QString FifoRun::note(const FifoWalk::Leftover& leftover)
{
    const QString source = leftover.line < 0 ? QStringLiteral("初始数据")
                                              : QStringLiteral("单据%1").arg(billText(m_lines.at(leftover.line)));
    return QStringLiteral("截至%1库存数量为零，金额为 %2，是%3的金额与其货品的成本之差，将计入以后入库的货品。")
        .arg(isoDay(m_to), QString::number(leftover.value, 'f', 2), source);
}

// A bill's number and date, as the operator finds it in the journal.
QString FifoRun::billText(const FifoWalk::Line& line)
{
    return QStringLiteral("%1（%2）").arg(
        m_connection.scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {line.billId}).toString(),
        isoDay(QDate::fromJulianDay(line.day)));
}

// The prices go in blocks of a few sizes (powers of two), one statement a block rather than a
// line: a server answers each statement over the network, and few distinct statements stay
// prepared.
void FifoRun::writePrices(const QList<FifoWalk::Price>& prices)
{
    qsizetype done = 0;
    for (qsizetype block = kPriceBlock; block > 0; block /= 2) {
        while (prices.size() - done >= block) {
            QStringList rows;
            QVariantList values;
            for (qsizetype i = done; i < done + block; ++i) {
                const FifoWalk::Line& line = m_lines.at(prices.at(i).line);
                rows << QStringLiteral("(?, ?, ?)");
                values << prices.at(i).price << line.billId << line.entryId;
            }
            m_connection.execute(QStringLiteral("UPDATE icstockbillentry SET fPrice = v.column1, famount = fqty * v.column1 "
                                                "FROM (VALUES %1) AS v "
                                                "WHERE icstockbillentry.finterid = v.column2 AND icstockbillentry.fentryid = v.column3")
                                     .arg(rows.join(QLatin1Char(','))),
                                 values);
            done += block;
        }
    }
}

void FifoRun::write(qint64 itemId, const QList<FifoWalk::Price>& prices)
{
    openBatch();
    const FifoRestart::Span before = m_restarts.value(itemId);
    const FifoRestart::Span restart = FifoRestart::narrowed(before, m_from, m_to);
    const bool narrowed = restart.from != before.from;
    {
        db::Transaction item(m_connection);
        writePrices(prices);
        StockRebuild::rebuildItem(m_connection, itemId);
        if (narrowed)
            FifoRestart::write(m_connection, itemId, restart);
        item.commit();
    }
    if (narrowed)
        m_restarts.insert(itemId, restart);
    m_priced = true;
    ++m_batchItems;
}

void FifoRun::openBatch()
{
    if (m_batchOpen)
        return;
    m_connection.begin();
    m_batchOpen = true;
    m_batchClock.start();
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
    if (!m_priced) {
        if (m_batchOpen)
            commitBatch();
        return;
    }
    openBatch();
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
