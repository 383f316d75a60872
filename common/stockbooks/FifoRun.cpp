#include "common/stockbooks/FifoRun.h"

#include "common/stockbooks/FifoLayers.h"
#include "common/stockbooks/FifoLedger.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/LastCostDate.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/IdArray.h"
#include "platform/db/IdMatch.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/grid/DisplayFormat.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>
#include <tuple>

namespace {

constexpr int Issue = CostingKinds::Issue;

using Refusal = FifoWalk::Refusal;

// A batch of priced items is committed once it has been open this long, so that other programs
// are not kept waiting long for the write lock. Each batch rewrites most pages of the lines,
// wherever its items' lines lie, and a file's commit copies them into the file: its cost hardly
// depends on the batch's items, so the batch is bounded by time alone.
constexpr qint64 kBatchMs = 2000;

// The page cache (cache_size, negative: KiB) of a file while a run prices. The blocks of a batch
// each rewrite most pages of the lines; a cache that holds them all keeps them there from one
// block to the next, where the connection's own cache would write them out to the log in the
// middle of the batch and read them back and write them again for the next block.
constexpr qint64 kWritingCacheSize = -128 * 1024;

// Up to this many items the lines are read item by item through the item index; more items
// are read faster in one pass over all the lines.
constexpr int kIndexedItems = 200;

// A file's block rewrites most pages of the lines, wherever its items' lines lie. Past what the
// page cache holds, each block reads and writes them all again, so that a run of ten million
// lines in blocks of a savepoint's rows would pass over them forty times: a file's run is cut
// into at most this many blocks.
constexpr qsizetype kFileBlocks = 4;

// The most prices made into rows of values at once.
constexpr qsizetype kPriceRowsAtOnce = 50000;

// Units owed beyond this at a range's end are owed whatever order the walk adds them up in.
constexpr double kOwedQty = 1e-6;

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

// Numbers the bill dates a read meets, and orders them afterwards as the engine orders the text,
// the time of day included when a date holds one. Each date is read once, not once a line.
class BillDates {
public:
    // `after`: the first day after the range, as the bills write it.
    explicit BillDates(const QString& after) : m_after(after) {}

    int of(qint64 bill, const db::RowView& row, int column)
    {
        if (bill == m_lastBill)
            return m_lastDate;
        const QString text = row.text(column);
        const auto known = m_numbers.constFind(text);
        m_lastBill = bill;
        m_lastDate = known != m_numbers.constEnd() ? known.value() : add(text);
        return m_lastDate;
    }

    // The date's Julian day; 0 when it is no date.
    qint64 day(int number) const { return m_days.at(number); }
    bool inRange(int number) const { return m_texts.at(number) < m_after; }

    // Each number's place among the dates.
    QList<int> ranks() const
    {
        QList<int> byText(m_texts.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(), [this](int a, int b) { return m_texts.at(a) < m_texts.at(b); });
        QList<int> rank(m_texts.size());
        for (int place = 0; place < byText.size(); ++place)
            rank[byText.at(place)] = place;
        return rank;
    }

private:
    int add(const QString& text)
    {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        m_numbers.insert(text, int(m_texts.size()));
        m_texts << text;
        m_days << (date.isValid() ? date.toJulianDay() : 0);
        return int(m_texts.size()) - 1;
    }

    QString m_after;
    QHash<QString, int> m_numbers;
    QStringList m_texts;
    QList<qint64> m_days;
    qint64 m_lastBill = -1;
    int m_lastDate = 0;
};

} // namespace

FifoRun::FifoRun(db::Connection& connection, QDate from, QDate to, const QList<qint64>& itemIds, bool allKinds,
                 Purpose purpose)
    : m_connection(connection), m_costing(connection), m_from(from), m_to(to), m_kinds(allKinds), m_purpose(purpose),
      m_order(itemIds)
{
    for (int i = 0; i < m_order.size(); ++i)
        m_place.insert(m_order.at(i), i);
    if (m_purpose == Purpose::Cost) {
        m_pageCache.emplace(connection, QStringLiteral("cache_size"), kWritingCacheSize);
        // Nor are the lines read through the memory map the reports read through: the pages of
        // the map a run touches count as the program's memory, up to 256 MB beside the lines
        // and the cache, where the cache alone serves its reads and writes.
        m_memoryMap.emplace(connection, QStringLiteral("mmap_size"), 0);
    }
    findStart();
    readBalances(itemIds, allKinds);
    readLines(itemIds);
    m_restarts = FifoRestart::read(connection);
    if (m_purpose == Purpose::Cost && connection.isServer() && linesOutgrowCache(connection))
        m_steps.emplace(connection, m_lines, m_from, m_to);
}

bool FifoRun::linesOutgrowCache(db::Connection& connection)
{
    return connection
        .scalar(QStringLiteral("SELECT pg_catalog.pg_total_relation_size('icstockbillentry') > "
                               "(SELECT s.setting::bigint * 8192 FROM pg_catalog.pg_settings AS s WHERE s.name = 'shared_buffers')"))
        .toBool();
}

FifoRun::~FifoRun()
{
    if (!m_batchOpen)
        return;
    try {
        if (!m_block.isEmpty())
            m_connection.rollback();
        m_connection.rollback();
    } catch (...) {
        // The connection has gone: nothing of the batch was committed.
    }
}

// A closed period's end is where the walk starts: the close kept the stock there, as its
// first-in-first-out layers or else at the company's unit cost, which is all a carry-forward
// keeps of the bills before it, so a run prices alike whether those bills are still in the set
// or not.
void FifoRun::findStart()
{
    const db::Recordset closed = m_connection.query(
        QStringLiteral("SELECT fyear, fperiod FROM tblStockBal WHERE ftypeid = 2 AND fyear IS NOT NULL AND fperiod IS NOT NULL "
                       "AND fyear * 12 + fperiod < ? ORDER BY fyear DESC, fperiod DESC LIMIT 1"),
        {m_from.year() * 12 + m_from.month()});
    if (!closed.rows().isEmpty())
        m_start = QDate(closed.rows().at(0).at(0).toInt(), closed.rows().at(0).at(1).toInt(), 1).addMonths(1);
}

// The opening rows of a period hold one stock, the company's, in rows by warehouse: they are
// one layer, unless the close kept the item's layers. Initial rows are each a layer of their own,
// oldest first, except where the set keeps all its kinds: there an item's initial rows are its
// stock by warehouse, one layer too.
void FifoRun::readBalances(const QList<qint64>& itemIds, bool allKinds)
{
    const QSet<qint64> chosen(itemIds.begin(), itemIds.end());
    const QHash<qint64, QList<FifoWalk::Balance>> layers = FifoLayers::read(m_connection, m_start);
    QVariantList params;
    QString counted = OpeningRule::countedBalance(QStringLiteral("bal"));
    if (m_start.isValid()) {
        counted = QStringLiteral("bal.ftypeid = 1 AND bal.fyear = ? AND bal.fperiod = ?");
        params << m_start.year() << m_start.month();
    }
    m_connection.forEachRow(
        QStringLiteral("SELECT bal.fitemid, total(bal.fqty), total(bal.famount), max(coalesce(bal.ftypeid, 0)) FROM tblStockBal AS bal "
                       "WHERE %1 GROUP BY bal.fitemid, CASE WHEN bal.ftypeid = 1 THEN 0 WHEN %2 THEN -1 ELSE bal.rowid END "
                       "ORDER BY min(bal.rowid)")
            .arg(counted, allKinds ? QStringLiteral("bal.fyear IS NULL") : QStringLiteral("FALSE")),
        params, [&](const db::RowView& row) {
            const qint64 item = row.integer(0);
            if (!chosen.contains(item))
                return;
            const auto kept = layers.constFind(item);
            if (row.integer(3) == 1 && kept != layers.constEnd())
                m_balances[item] << kept.value();
            else
                m_balances[item] << FifoWalk::Balance{row.number(1), row.number(2)};
        });
}

// The chosen items' lines, joined to their bills, as a FROM and WHERE text and what it binds.
// On a file few items lead, through the item index, from a temporary table of them that fixes
// the order of the loops; for more, one pass over the lines as they are stored, each finding its
// bill by its key, or, where the lines are read between dates (`datesBounded`), the bills of
// those dates through their date index, each finding its lines by their key. Such a pass meets
// every line anyway, and the chosen items are told from the others as the lines come (`choice`),
// faster than the engine looks each line's item up in a table. A server plans a bound array well
// and keeps no table in the session: a session that ends holding one writes to drop it, and with
// that waits again for the server's disk, so a server stopped while a commit of the run waits
// could not stop.
QString FifoRun::chosenLines(const QList<qint64>& itemIds, bool datesBounded, QVariantList& params, Choice& choice)
{
    const QString kept = QStringLiteral("h.finterid = e.finterid AND h.fcancellation = 0 AND h.ftrantype IN (%1)")
                             .arg(OpeningRule::kindList(m_kinds.all()));
    if (m_connection.isServer()) {
        choice = Choice::InSql;
        const db::IdMatch chosen = db::matchAny(m_connection, itemIds);
        params << chosen.value;
        return QStringLiteral("icstockbillentry AS e JOIN icstockbill AS h ON %1 WHERE e.fitemid %2").arg(kept, chosen.condition);
    }
    if (itemIds.size() > kIndexedItems) {
        choice = Choice::InMemory;
        const QString tables = datesBounded ? QStringLiteral("icstockbill AS h CROSS JOIN icstockbillentry AS e")
                                            : QStringLiteral("icstockbillentry AS e CROSS JOIN icstockbill AS h");
        return QStringLiteral("%1 WHERE %2").arg(tables, kept);
    }
    choice = Choice::ItemsTable;
    m_connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fifo_items (id INTEGER PRIMARY KEY)"));
    m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
    m_connection.execute(QStringLiteral("INSERT INTO temp.fifo_items (id) SELECT DISTINCT CAST(value AS INTEGER) FROM json_each(?)"),
                         {db::idArray(itemIds)});
    return QStringLiteral("temp.fifo_items AS c CROSS JOIN icstockbillentry AS e CROSS JOIN icstockbill AS h "
                          "WHERE e.fitemid = c.id AND %1").arg(kept);
}

// The lines come unordered, as the engine finds them fastest, and are put in the run's order
// here: an engine sorts a million lines far slower than memory does. They are ordered where
// they were read, with no second copy of them: ten million lines fill 400 MB once.
void FifoRun::readLines(const QList<qint64>& itemIds)
{
    QVariantList params;
    Choice choice = Choice::InSql;
    const bool upToTheEnd = m_purpose == Purpose::EndLayers;
    QString lines = chosenLines(itemIds, m_start.isValid() || upToTheEnd, params, choice);
    if (m_start.isValid()) {
        lines += QStringLiteral(" AND h.fdate >= ?");
        params << isoDay(m_start);
    }
    if (upToTheEnd) {
        lines += QStringLiteral(" AND h.fdate < ?");
        params << isoDay(m_to.addDays(1));
    }
    ReadOrder order;
    BillDates dates(isoDay(m_to.addDays(1)));
    m_connection.forEachRow(
        QStringLiteral("SELECT e.fitemid, %1, h.finterid, e.fentryid, e.fqty, e.famount, h.fdate FROM %2")
            .arg(m_kinds.roleSql(QStringLiteral("h")), lines),
        params,
        [&](const db::RowView& row) {
            // A pass over every line meets the others' too.
            const auto place = m_place.constFind(row.integer(0));
            if (place == m_place.constEnd())
                return;
            const qint64 bill = row.integer(2);
            const int date = dates.of(bill, row, 6);
            m_lines << FifoWalk::Line{bill, int(row.integer(3)), int(row.integer(1)), dates.day(date), row.number(4), row.number(5)};
            order.places << place.value();
            order.dates << date;
        });
    if (choice == Choice::ItemsTable)
        m_connection.execute(QStringLiteral("DELETE FROM temp.fifo_items"));
    const QList<int> starts = groupByItem(order);
    const QList<int> rank = dates.ranks();
    orderEachItem(starts, order.dates, rank);
    QList<bool> inRange(order.dates.size());
    for (qsizetype i = 0; i < inRange.size(); ++i)
        inRange[i] = dates.inRange(order.dates.at(i));
    order = ReadOrder();
    keepLines(starts, inRange);
}

// Puts the lines item by item, each item's in the order they were read, moving each line once
// into its place. Returns where each item's lines start, by its place in the run, and past the
// last item where they end.
QList<int> FifoRun::groupByItem(ReadOrder& order)
{
    QList<int> starts(m_order.size() + 1, 0);
    for (int place : std::as_const(order.places))
        ++starts[place + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    QList<int> next = starts;
    int* to = order.places.data();
    for (qsizetype i = 0; i < order.places.size(); ++i)
        to[i] = next[to[i]]++;
    FifoWalk::Line* lines = m_lines.data();
    int* dates = order.dates.data();
    for (int i = 0; i < int(order.places.size()); ++i)
        while (to[i] != i) {
            const int j = to[i];
            std::swap(lines[i], lines[j]);
            std::swap(dates[i], dates[j]);
            std::swap(to[i], to[j]);
        }
    return starts;
}

// Each item's lines in date, bill and line order, a date ordered as the engine orders its text.
void FifoRun::orderEachItem(const QList<int>& starts, QList<int>& dates, const QList<int>& rank)
{
    struct Keyed {
        int rank = 0;
        int date = 0;
        FifoWalk::Line line;
    };
    std::vector<Keyed> item;
    for (qsizetype place = 0; place + 1 < starts.size(); ++place) {
        const int begin = starts.at(place);
        const int end = starts.at(place + 1);
        item.clear();
        for (int i = begin; i < end; ++i)
            item.push_back(Keyed{rank.at(dates.at(i)), dates.at(i), m_lines.at(i)});
        std::sort(item.begin(), item.end(), [](const Keyed& a, const Keyed& b) {
            return std::tie(a.rank, a.line.billId, a.line.entryId) < std::tie(b.rank, b.line.billId, b.line.entryId);
        });
        for (int i = begin; i < end; ++i) {
            m_lines[i] = item[std::size_t(i - begin)].line;
            dates[i] = item[std::size_t(i - begin)].date;
        }
    }
}

// The lines of the range, by item; lines after it count only in the item's current stock.
// `starts` are where each item's lines start, `inRange` whether each line lies in the range.
void FifoRun::keepLines(const QList<int>& starts, const QList<bool>& inRange)
{
    int kept = 0;
    for (qsizetype place = 0; place + 1 < starts.size(); ++place) {
        const qint64 item = m_order.at(place);
        const int begin = kept;
        for (int i = starts.at(place); i < starts.at(place + 1); ++i) {
            const FifoWalk::Line& line = m_lines.at(i);
            if (inRange.at(i)) {
                m_lines[kept++] = line;
                continue;
            }
            const double sign = line.kind == Issue ? -1 : 1;
            FifoWalk::Balance& later = m_later[item];
            later.qty += sign * line.qty;
            later.amount += sign * line.amount;
        }
        if (kept > begin)
            m_spans.insert(item, Span{begin, kept});
    }
    m_lines.resize(kept);
    m_lines.squeeze();
}

FifoRun::Outcome FifoRun::cost(qint64 itemId)
{
    Q_ASSERT(m_purpose == Purpose::Cost);
    if (m_steps) {
        const Plan p = plan(itemId);
        m_steps->add(stepItem(p));
        return asked(p);
    }
    const auto ahead = std::find_if(m_block.begin(), m_block.end(), [itemId](const Plan& p) { return p.item == itemId; });
    if (ahead != m_block.end() && !m_asked.contains(itemId)) {
        const Outcome outcome = asked(*ahead);
        if (std::all_of(m_block.begin(), m_block.end(), [this](const Plan& p) { return m_asked.contains(p.item); })) {
            m_block.clear();
            m_connection.commit();
        }
        return outcome;
    }
    settleBlock();
    QList<Plan> plans;
    for (qint64 id : blockFrom(itemId))
        plans << plan(id);
    if (plans.size() > 1 && writeBlock(plans))
        return asked(plans.first());
    writeAlone(plans.first());
    return asked(plans.first());
}

// The item and the items after it in the run's order that were not asked for yet, as many as
// one savepoint of the connection takes well, or on a file a share of the run's lines
// (kFileBlocks) when that is more. Their lines are written in the order they lie in the set:
// the more lines together, the fewer times each page is visited.
QList<qint64> FifoRun::blockFrom(qint64 itemId) const
{
    QList<qint64> block{itemId};
    const auto place = m_place.constFind(itemId);
    if (place == m_place.constEnd())
        return block;
    const auto lines = [this](qint64 id) {
        const Span span = m_spans.value(id);
        return qsizetype(span.end - span.begin);
    };
    qsizetype rows = lines(itemId);
    const qsizetype most = m_connection.isServer() ? m_connection.rowsPerSavepoint()
                                                   : std::max(m_connection.rowsPerSavepoint(), m_lines.size() / kFileBlocks);
    for (qsizetype i = place.value() + 1; i < m_order.size() && rows < most; ++i) {
        const qint64 next = m_order.at(i);
        if (!m_asked.contains(next) && !block.contains(next)) {
            block << next;
            rows += lines(next);
        }
    }
    return block;
}

FifoWalk::Result FifoRun::walk(qint64 itemId)
{
    const Span span = m_spans.value(itemId);
    return FifoWalk::walk(m_balances.value(itemId), m_lines, span.begin, span.end, m_from, firstPrice(itemId, span));
}

// Whether the item ends the range with units owed, by more than the walk's bookkeeping could
// make of units that add up to none.
bool FifoRun::endsOwing(qint64 itemId) const
{
    double qty = 0;
    for (const FifoWalk::Balance& b : m_balances.value(itemId))
        qty += b.qty;
    const Span span = m_spans.value(itemId);
    for (int i = span.begin; i < span.end; ++i)
        qty += m_lines.at(i).kind == Issue ? -m_lines.at(i).qty : m_lines.at(i).qty;
    return qty < -kOwedQty;
}

std::optional<QList<FifoWalk::Balance>> FifoRun::endLayers(qint64 itemId)
{
    // The walk refuses an item that ends owing units, whatever its lines cost: it is told
    // without one, and without looking for what the item's first receipt cost.
    if (endsOwing(itemId))
        return std::nullopt;
    const FifoWalk::Result result = walk(itemId);
    if (result.refusal.cause != Refusal::None)
        return std::nullopt;
    return result.layers;
}

// What the run does with the item, worked out in memory.
FifoRun::Plan FifoRun::plan(qint64 itemId)
{
    Plan plan;
    plan.item = itemId;
    plan.before = plan.restart = m_restarts.value(itemId);
    // A close refuses while lines of its month are left unpriced; lines left so before a closed
    // month (by a close of an earlier build) are priced only by reopening that month.
    if (plan.before.isValid() && plan.before.from < m_from)
        return refused(plan, Refusal{Refusal::LeftUnpriced, 0, -1, plan.before.from});
    const FifoWalk::Result result = walk(itemId);
    if (result.refusal.cause != Refusal::None)
        return refused(plan, result.refusal);
    plan.prices = result.prices;
    plan.restart = FifoRestart::narrowed(plan.before, m_from, m_to);
    if (result.leftover.isValid())
        plan.outcome = Outcome{Outcome::Noted, note(result.leftover), int(result.prices.size())};
    else
        plan.outcome = Outcome{Outcome::Priced, {}, int(result.prices.size())};
    return plan;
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
                       "WHERE e.fitemid = ? AND h.fcancellation = 0 AND h.ftrantype IN (%1) AND e.fqty > 0 AND h.fdate >= ? "
                       "ORDER BY h.fdate, h.finterid, e.fentryid LIMIT 1").arg(OpeningRule::kindList(m_kinds.inbound())),
        {itemId, isoDay(m_to.addDays(1))});
    if (rs.rows().isEmpty())
        return 0;
    return std::max(0.0, rs.rows().at(0).at(1).toDouble() / rs.rows().at(0).at(0).toDouble());
}

// The refusal leaves unpriced the range asked for, and what earlier refusals left before it.
FifoRun::Plan FifoRun::refused(Plan plan, const Refusal& refusal)
{
    plan.restart = FifoRestart::widened(plan.before, {refusal.costFrom, m_to});
    plan.outcome = Outcome{Outcome::Refused, reason(refusal), 0};
    return plan;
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
        .arg(isoDay(m_to), ui::DisplayFormat::fixed(leftover.value, 2), source);
}

// A bill's number and date, as the operator finds it in the journal.
QString FifoRun::billText(const FifoWalk::Line& line)
{
    return QStringLiteral("%1（%2）").arg(
        m_connection.scalar(QStringLiteral("SELECT fbillno FROM icstockbill WHERE finterid = ?"), {line.billId}).toString(),
        isoDay(QDate::fromJulianDay(line.day)));
}

// The items written together in a savepoint left open until each of them is asked for; false,
// with nothing written, when some write failed.
bool FifoRun::writeBlock(const QList<Plan>& plans)
{
    openBatch();
    m_connection.begin();
    try {
        write(plans);
    } catch (const db::DbError&) {
        m_connection.rollback();
        return false;
    }
    for (const Plan& p : plans)
        keep(p);
    m_block = plans;
    return true;
}

// Throws db::DbError after rolling the item back.
void FifoRun::writeAlone(const Plan& plan)
{
    openBatch();
    db::Transaction item(m_connection);
    write({plan});
    item.commit();
    keep(plan);
}

// The prices of the priced items, their current stock, and where each item's next run has to
// start when that changed. A refused item writes only the last.
void FifoRun::write(const QList<Plan>& plans)
{
    writePrices(plans);
    writeStock(plans);
    for (const Plan& p : plans)
        if (p.restart.from != p.before.from || p.outcome.kind == Outcome::Refused)
            FifoRestart::write(m_connection, p.item, p.restart);
}

// In the order the lines are kept in, bill by bill, so that each page is found once for all its
// lines of the block rather than once for each. The rows are made a slice at a time: a block's
// million rows of values would hold far more memory than its lines.
void FifoRun::writePrices(const QList<Plan>& plans)
{
    QList<FifoWalk::Price> prices;
    for (const Plan& p : plans)
        prices << p.prices;
    std::sort(prices.begin(), prices.end(), [this](const FifoWalk::Price& a, const FifoWalk::Price& b) {
        const FifoWalk::Line& x = m_lines.at(a.line);
        const FifoWalk::Line& y = m_lines.at(b.line);
        return std::tie(x.billId, x.entryId) < std::tie(y.billId, y.entryId);
    });
    QList<QVariantList> rows;
    for (qsizetype first = 0; first < prices.size(); first += kPriceRowsAtOnce) {
        rows.clear();
        for (qsizetype i = first; i < std::min(prices.size(), first + kPriceRowsAtOnce); ++i) {
            const FifoWalk::Line& line = m_lines.at(prices.at(i).line);
            const double price = prices.at(i).price;
            rows << QVariantList{line.billId, line.entryId, price, FifoLedger::lineAmount(line.qty, price)};
        }
        FifoSteps::writeLines(m_connection, rows);
    }
}

// The priced items' current stock.
void FifoRun::writeStock(const QList<Plan>& plans)
{
    QList<StockRebuild::ItemSums> sums;
    for (const Plan& p : plans)
        if (p.outcome.kind != Outcome::Refused)
            sums << stockOf(p, true);
    if (!sums.isEmpty())
        StockRebuild::writeItems(m_connection, sums);
}

// The item's current stock, summed as the rebuild sums it: the counted balance rows and every
// line, where `priced` the priced lines at their new amounts.
StockRebuild::ItemSums FifoRun::stockOf(const Plan& plan, bool priced) const
{
    double qty = 0;
    double amount = 0;
    for (const FifoWalk::Balance& b : m_balances.value(plan.item)) {
        qty += b.qty;
        amount += b.amount;
    }
    QHash<int, double> prices;
    if (priced)
        for (const FifoWalk::Price& price : plan.prices)
            prices.insert(price.line, price.price);
    const Span span = m_spans.value(plan.item);
    for (int i = span.begin; i < span.end; ++i) {
        const FifoWalk::Line& line = m_lines.at(i);
        const double sign = line.kind == Issue ? -1 : 1;
        const auto price = prices.constFind(i);
        qty += sign * line.qty;
        amount += sign * (price == prices.constEnd() ? line.amount : FifoLedger::lineAmount(line.qty, price.value()));
    }
    const FifoWalk::Balance later = m_later.value(plan.item);
    return StockRebuild::ItemSums{plan.item, db::roundHalfAway(qty + later.qty, StockRebuild::Places),
                                  db::roundHalfAway(amount + later.amount, StockRebuild::Places)};
}

FifoSteps::Item FifoRun::stepItem(const Plan& plan) const
{
    FifoSteps::Item item;
    item.id = plan.item;
    item.priced = plan.outcome.kind != Outcome::Refused;
    item.before = plan.before;
    item.after = plan.restart;
    if (item.priced) {
        item.prices = plan.prices;
        item.stock = stockOf(plan, true);
        item.amountAsRead = stockOf(plan, false).amount;
    }
    return item;
}

// What a written item leaves for the rest of the run.
void FifoRun::keep(const Plan& plan)
{
    m_restarts.insert(plan.item, plan.restart);
}

FifoRun::Outcome FifoRun::asked(const Plan& plan)
{
    m_asked.insert(plan.item);
    m_priced = m_priced || plan.outcome.kind != Outcome::Refused;
    return plan.outcome;
}

// A block some of whose items were not asked for is undone, and the items that were are
// written again.
void FifoRun::settleBlock()
{
    if (m_block.isEmpty())
        return;
    QList<Plan> done;
    for (const Plan& p : std::as_const(m_block)) {
        m_restarts.insert(p.item, p.before);
        if (m_asked.contains(p.item))
            done << p;
    }
    m_block.clear();
    m_connection.rollback();
    if (done.isEmpty())
        return;
    db::Transaction block(m_connection);
    write(done);
    block.commit();
    for (const Plan& p : std::as_const(done))
        keep(p);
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
    if (m_steps || !m_batchOpen || !m_block.isEmpty() || m_batchClock.elapsed() < kBatchMs)
        return false;
    commitBatch();
    return true;
}

void FifoRun::finish(const FifoSteps::Progress& progress)
{
    if (m_steps) {
        m_steps->write(progress);
        m_priced = false;
        return;
    }
    settleBlock();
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
}

QList<FifoSteps::Failure> FifoRun::failures() const
{
    return m_steps ? m_steps->failures() : QList<FifoSteps::Failure>();
}

bool FifoRun::leftInPart(bool lastKept) const
{
    return m_steps && m_steps->leftInPart(lastKept);
}

void FifoRun::writeInSteps(FifoSteps::Bounds bounds)
{
    Q_ASSERT(m_asked.isEmpty());
    if (!m_connection.isServer() || m_purpose != Purpose::Cost)
        return;
    if (!m_steps)
        m_steps.emplace(m_connection, m_lines, m_from, m_to);
    m_steps->bound(bounds);
}
