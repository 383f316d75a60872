/*
 * Collects a set's bill lines and report totals into one value, and compares two such values. The
 * static read runs five readers in turn over one connection: the first fills the line map, the
 * others add to one shared totals map under keys made of report and column name. The readers
 * accumulate, so they rely on the fresh, empty map that each read starts with. Counting and
 * comparing then work on the maps alone, without the database.
 */
#include "tests/figures/BooksFigures.h"

#include "modules/currentstock/TimeStockQuery.h"
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/detail/StockLedger.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "platform/db/Connection.h"

#include <cmath>

namespace {

// The ftrantype value that outboundLines counts as outbound.
constexpr int Issue = 3;

// Pairs a cell's position in a report row with the name that ends its key in the totals.
struct Column {
    int index;
    const char* name;
};

// The total row's figures, by `report` and column; an empty cell is 0.
void addCells(QMap<QString, double>& totals, const char* report, const QStringList& cells, std::initializer_list<Column> columns)
{
    // Adding lets the ledgers sum over many items, while a report added once simply stores its
    // figure, since a new key starts at 0. A position beyond the list reads as an empty string, so
    // an absent row still creates its keys, with 0.
    for (const Column& column : columns)
        totals[QStringLiteral("%1 %2").arg(QLatin1String(report), QLatin1String(column.name))] += cells.value(column.index).toDouble();
}

void readLines(db::Connection& connection, BooksFigures& figures)
{
    // No date limit applies here, unlike the totals: lines of the whole set are read. The inner
    // join leaves out bills that have no entries.
    connection.forEachRow(QStringLiteral("SELECT h.finterid, e.fentryid, h.fbillno, h.ftrantype, e.fqty, e.fprice, e.famount "
                                         "FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid"),
                          {}, [&figures](const db::RowView& row) {
                              figures.lines.insert({row.integer(0), int(row.integer(1))},
                                                   {row.text(2), int(row.integer(3)), row.number(4), row.number(5), row.number(6)});
                          });
}

void readSummary(db::Connection& connection, QDate from, QDate to, QMap<QString, double>& totals)
{
    inoutsummary::Query query;
    query.begin = from;
    query.end = to;
    query.quantityDecimals = 2;
    const QList<inoutsummary::Row> rows = inoutsummary::read(connection, query);
    using namespace inoutsummary;
    // The last row is taken as the total row. With no rows an empty list is passed, so the keys
    // still exist and can be compared.
    addCells(totals, "in-out summary", rows.isEmpty() ? QStringList() : rows.last().cells,
             {{Qty1, "opening qty"}, {Price1, "opening price"}, {Amount1, "opening amount"},
              {Qty2, "receipts qty"}, {Price2, "receipts price"}, {Amount2, "receipts amount"},
              {Qty3, "issues qty"}, {Price3, "issues price"}, {Amount3, "issues amount"},
              {Qty4, "closing qty"}, {Price4, "closing price"}, {Amount4, "closing amount"}});
}

void readDetail(db::Connection& connection, QDate from, QDate to, QMap<QString, double>& totals)
{
    movementdetail::Query query;
    // This query takes its dates as ISO text, for example 2024-06-30.
    query.beginDate = from.toString(Qt::ISODate);
    query.endDate = to.toString(Qt::ISODate);
    QStringList total;
    double rows = 0;
    // The first callback only counts the rows, ignoring their contents; the second keeps the total
    // row. If no total arrives, the list stays empty and each column adds 0.
    movementdetail::read(connection, query, {[&rows](QByteArrayView, QByteArrayView, QByteArrayView) { ++rows; }, [&total](const QStringList& cells) { total = cells; }});
    using namespace movementdetail;
    addCells(totals, "movement detail", total,
             {{InQty, "in qty"}, {InPrice, "in price"}, {InAmount, "in amount"},
              {OutQty, "out qty"}, {OutPrice, "out price"}, {OutAmount, "out amount"}});
    totals[QStringLiteral("movement detail rows")] = rows;
}

void readLedgers(db::Connection& connection, QDate from, QDate to, QMap<QString, double>& totals)
{
    using namespace stockledger;
    for (qint64 id : items(connection, ItemQuery{})) {
        const Ledger ledger = build(connection, id, from, to, 2);
        // The opening balance stands in a ledger's first row, the movements and closing balance in
        // its last; a one-row ledger serves as both. The ledger must have at least one row,
        // because first() and last() need a non-empty list.
        addCells(totals, "ledgers", ledger.rows.first(), {{BalanceQty, "opening qty"}, {BalanceAmount, "opening amount"}});
        addCells(totals, "ledgers", ledger.rows.last(),
                 {{InQty, "in qty"}, {InAmount, "in amount"}, {OutQty, "out qty"}, {OutAmount, "out amount"},
                  {BalanceQty, "closing qty"}, {BalanceAmount, "closing amount"}});
        totals[QStringLiteral("ledgers rows")] += double(ledger.rows.size());
    }
}

void readCurrentStock(db::Connection& connection, QMap<QString, double>& totals)
{
    // Without rows these three keys are never created, unlike the columns that go through
    // addCells.
    for (const TimeStockRow& row : TimeStockQuery::perItem(connection)) {
        totals[QStringLiteral("current stock qty")] += row.qty;
        totals[QStringLiteral("current stock amount")] += row.amount;
        totals[QStringLiteral("current stock rows")] += 1;
    }
}

QString lineText(const BooksFigures::Line& line)
{
    return QStringLiteral("qty %1 price %2 amount %3").arg(line.qty, 0, 'f', 4).arg(line.price, 0, 'f', 4).arg(line.amount, 0, 'f', 4);
}

} // namespace

BooksFigures BooksFigures::read(db::Connection& connection, QDate from, QDate to)
{
    BooksFigures figures;
    readLines(connection, figures);
    readSummary(connection, from, to, figures.totals);
    readDetail(connection, from, to, figures.totals);
    readLedgers(connection, from, to, figures.totals);
    readCurrentStock(connection, figures.totals);
    return figures;
}

int BooksFigures::outboundLines() const
{
    return int(std::count_if(lines.cbegin(), lines.cend(), [](const Line& line) { return line.kind == Issue; }));
}

QStringList BooksFigures::differences(const BooksFigures& other, double tolerance) const
{
    QStringList found;
    // The negated comparison makes NaN count as apart. With a tolerance of 0.01, 5.00 and 5.004
    // agree while 5.00 and 5.02 do not.
    const auto apart = [tolerance](double a, double b) { return !(std::abs(a - b) <= tolerance); };
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        // Lines are paired by bill id and line number; bill number and kind must then match
        // exactly, and only the three figures get the tolerance.
        const auto there = other.lines.constFind(it.key());
        if (there == other.lines.cend()) {
            found << QStringLiteral("bill %1 line %2: missing").arg(it->billNo).arg(it.key().second);
        } else if (there->billNo != it->billNo || there->kind != it->kind || apart(there->qty, it->qty)
                   || apart(there->price, it->price) || apart(there->amount, it->amount)) {
            found << QStringLiteral("bill %1 (kind %2) line %3: %4 against %5")
                         .arg(it->billNo).arg(it->kind).arg(it.key().second).arg(lineText(*it), lineText(*there));
        }
    }
    // Lines found only in the other set are reported as a count, such as "10 lines against 12".
    // When the other set has no more lines than this one, an extra line there means one of these
    // is absent there, which the loop has already reported.
    if (other.lines.size() > lines.size())
        found << QStringLiteral("%1 lines against %2").arg(lines.size()).arg(other.lines.size());
    // A total absent from the other set is reported even when it is 0 here; the missing side
    // prints as 0.0000.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        if (!other.totals.contains(it.key()) || apart(it.value(), other.totals.value(it.key())))
            found << QStringLiteral("%1: %2 against %3").arg(it.key()).arg(it.value(), 0, 'f', 4).arg(other.totals.value(it.key()), 0, 'f', 4);
    return found;
}
