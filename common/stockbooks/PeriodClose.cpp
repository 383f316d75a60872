#include "common/stockbooks/PeriodClose.h"
#include "common/FunctionCall.h"
#include "common/SetWrites.h"
#include "common/ParameterRows.h"
#include "common/owed/OwedPeriods.h"
#include "common/stockbooks/FifoLayers.h"
#include "common/stockbooks/OpeningRule.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "common/stockbooks/WarehouseValue.h"
#include "platform/db/Connection.h"
#include "platform/db/RowView.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <utility>

namespace PeriodClose {

namespace {

constexpr int StartYearRow = parameterrows::StartYear;
constexpr int StartPeriodRow = parameterrows::StartPeriod;
constexpr int YearRow = parameterrows::CurrentYear;
constexpr int PeriodRow = parameterrows::CurrentPeriod;

QString periodText(Period p)
{
    return QStringLiteral("%1年第%2期").arg(p.year).arg(p.month);
}

// What follows the first period's name where a date lies before it.
const QString kBeforeStart = QStringLiteral("之前");

bool storedPeriodIs(db::Connection& connection, Period current)
{
    const QVariant year = connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {YearRow});
    const QVariant month = connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {PeriodRow});
    return year.isValid() && month.isValid() && year.toString().trimmed() == QString::number(current.year)
        && month.toString().trimmed() == QString::number(current.month);
}

QString mismatch(Period current, const QString& action)
{
    return QStringLiteral("账套参数中的当前期间缺失或与登录时的期间（%1）不一致，不能%2！\n请重新登录后再试。")
        .arg(periodText(current), action);
}

bool hasRows(db::Connection& connection, Period p, int kind)
{
    return connection.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = ?)"),
                             {p.year, p.month, kind}).toInt() != 0;
}

QString firstDay(Period p)
{
    return QDate(p.year, p.month, 1).toString(Qt::ISODate);
}

void setStoredPeriod(db::Connection& connection, Period p)
{
    connection.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::number(p.year), YearRow});
    connection.execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::number(p.month), PeriodRow});
}

// Whether the close of `p` opens from the counted balance rows and every line dated before it:
// the first close after the start (or after a carry-forward), where the lines dated before the
// start month, which the stock counts, count in its opening. A later close opens from the
// opening rows the close before it wrote.
bool opensFromLines(db::Connection& connection, Period p)
{
    return !hasRows(connection, p.previous(), 2);
}

// The period's closing balance per warehouse, item and unit: its opening plus its movements.
// Stock-count lines enter as stored, as they do in the current stock; a transfer takes from
// one warehouse exactly what it gives the other, so a red one moves its stock back.
//
// Each warehouse's row carries its opening units at the company's unit cost at the month's
// start, plus the amounts of the lines that moved its stock in the month (a transfer's at its
// booked amount), to the cent: the rule of a set that keeps only the modules' kinds, where
// shelfRows() does not revalue them. The row holding the most
// units takes what rounding leaves, so that the rows add up to the item's value; value the
// opening holds without units rests on that row too. The taxed amounts are summed to the
// places the stock keeps, so the order an engine adds them in leaves no trace.
//
// The rows as a select of fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid,
// fstockid, fitemid, with `into` (an INSERT's head, or nothing) before its last SELECT.
db::Connection::Statement closingRows(db::Connection& connection, Period p, qint64 defaultStock, const QString& into)
{
    // A set that keeps all its kinds counts what names no warehouse in its default one.
    const auto place = [defaultStock](const char* column) {
        const QString named = QLatin1String(column);
        return defaultStock != 0 ? WarehouseStock::placeOf(named, defaultStock) : named;
    };
    // ?1, ?2: the period's first day and the next period's; ?3, ?4: its year and month; ?5: the
    // places stock sums are kept at.
    const bool fromLines = opensFromLines(connection, p);
    const QString lines = QStringLiteral(" FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid WHERE h.fcancellation = 0");
    // A line leaving fstockid1: a blue one takes its figures, a red one gives them back. The
    // receiving warehouse of a transfer gets the opposite.
    const auto leaving = [](const char* column) { return QStringLiteral("iif(h.frob = 1, abs(%1), -%1)").arg(QLatin1String(column)); };
    const auto figures = [&](const QString& sign) {
        return QStringLiteral("%1%2, e.funitid, %1%3, %1%4, e.fitemid")
            .arg(sign, leaving("coalesce(e.fqty, 0)"), leaving("e.famount"), leaving("e.famountTax"));
    };
    // The lines dated as `dated` says, with `opening` 1 where they count in the opening.
    const auto movements = [&](const QString& dated, int opening) -> QString {
        const QString o = QStringLiteral(", %1").arg(opening);
        return QStringLiteral("SELECT %1 AS fstockid, coalesce(e.fqty, 0) AS fqty, e.funitid, e.famount, e.famountTax, e.fitemid, %2 AS o")
                   .arg(place("h.fstockid1")).arg(opening)
            + lines + QStringLiteral(" AND h.ftrantype IN (1, 2, 5, 6, 7)") + dated
            + QStringLiteral(" UNION ALL SELECT %1, ").arg(place("h.fstockid1")) + figures(QString()) + o
            + lines + QStringLiteral(" AND h.ftrantype IN (3, 4, 8, 9)") + dated
            + QStringLiteral(" UNION ALL SELECT %1, ").arg(place("h.fstockid2")) + figures(QStringLiteral("-")) + o
            + lines + QStringLiteral(" AND h.ftrantype = 9") + dated;
    };
    const QString opening = fromLines ? OpeningRule::countedBalance(QStringLiteral("bal"))
                                      : QStringLiteral("bal.fyear = ?3 AND bal.fperiod = ?4 AND bal.ftypeid = 1");
    QString m = movements(QStringLiteral(" AND h.fdate >= ?1 AND h.fdate < ?2"), 0)
        + QStringLiteral(" UNION ALL SELECT %1, coalesce(bal.fqty, 0), bal.funitid, bal.famount, bal.famounttax, bal.fitemid, 1 "
                         "FROM tblStockBal AS bal WHERE ").arg(place("bal.fstockid")) + opening;
    if (fromLines)
        m += QStringLiteral(" UNION ALL ") + movements(QStringLiteral(" AND h.fdate < ?1"), 1);
    const QString sql = QStringLiteral(
        "WITH m AS (%1), "
        "item AS (SELECT fitemid, round(total(fqty), ?5) AS fqty, round(total(famount), ?5) AS famount, "
        " round(total(iif(o = 1, fqty, 0)), ?5) AS oqty, total(iif(o = 1, famount, 0)) AS oamount FROM m GROUP BY fitemid), "
        "place AS (SELECT m.fstockid, m.fitemid, m.funitid, round(total(m.fqty), ?5) AS fqty, round(sum(m.famountTax), ?5) AS famounttax, "
        " round(CASE WHEN item.oqty <> 0 THEN round(total(iif(m.o = 1, m.fqty, 0)), ?5) * item.oamount / item.oqty ELSE 0 END "
        " + total(iif(m.o = 1, 0, m.famount)), 2) AS share, "
        " item.famount AS value FROM m JOIN item ON item.fitemid = m.fitemid "
        " GROUP BY m.fstockid, m.fitemid, m.funitid, item.oqty, item.oamount, item.famount), "
        "ranked AS (SELECT place.*, sum(share) OVER (PARTITION BY fitemid) AS shares, "
        " row_number() OVER (PARTITION BY fitemid ORDER BY abs(fqty) DESC, fstockid, funitid) AS heaviest FROM place) "
        "%2 SELECT ?3, ?4, fqty, CASE WHEN heaviest = 1 THEN round(value - (shares - share), ?5) ELSE share END, famounttax, funitid, 2, "
        "fstockid, fitemid FROM ranked").arg(m, into);
    return {sql, {firstDay(p), firstDay(p.next()), p.year, p.month, StockRebuild::Places}};
}

// Why the period cannot close while a first-in-first-out run left lines of it, or before it,
// unpriced (FifoRestart): a close would book those lines as they stand and open the next month
// off them. Names the items, at most kListedItems, and the day a run has to start from; "" when
// no run left any.
constexpr int kListedItems = 10;

QString unpricedRefusal(db::Connection& connection, Period p)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT coalesce(g.fnumber, ''), coalesce(g.fname, ''), r.fbegindate FROM tblFifoRestart AS r "
                       "LEFT JOIN icitem AS g ON g.fitemid = r.fitemid WHERE r.fbegindate < ? "
                       "ORDER BY r.fbegindate, g.fnumber, r.fitemid"),
        {firstDay(p.next())});
    if (rs.rows().isEmpty())
        return {};
    QStringList items;
    for (const QVariantList& row : rs.rows().mid(0, kListedItems))
        items << QStringLiteral("%1 %2（%3起）").arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString());
    if (rs.rows().size() > kListedItems)
        items << QStringLiteral("等共%1种货品").arg(rs.rows().size());
    return QStringLiteral("以下货品有先进先出核算未能算出的出库成本，%1不能结账！\n%2\n"
                          "请从%3起核算出库成本（库存小于零时，截止日期要延至补足库存的入库之后），核算成功后再结账。")
        .arg(periodText(p), items.join(QLatin1Char('\n')), rs.rows().at(0).at(2).toString());
}

// One closing row as closingRows gives it; its taxed amount and its unit may be NULL.
struct ClosingRow {
    double qty = 0;
    double amount = 0;
    QVariant amountTax;
    QVariant unit;
    qint64 warehouse = 0;
    qint64 item = 0;
};

// The lowest unit id of `rows`, or NULL where they name none.
QVariant lowestUnit(const QList<ClosingRow>& rows)
{
    QVariant lowest;
    for (const ClosingRow& row : rows)
        if (!row.unit.isNull() && (lowest.isNull() || row.unit.toLongLong() < lowest.toLongLong()))
            lowest = row.unit;
    return lowest;
}

// The closing rows of a set that keeps all its kinds, each warehouse's value its quantity at the
// company's unit cost (WarehouseValue) out of the item's value, which the rows add up to. Value
// left with no units gets a row of no units in the default warehouse, in the lowest unit id of
// the item's rows.
QList<ClosingRow> shelfRows(db::Connection& connection, Period p, qint64 defaultStock)
{
    const db::Connection::Statement read = closingRows(connection, p, defaultStock, QString());
    QMap<qint64, QList<ClosingRow>> items;
    connection.forEachRow(read.sql, read.params, [&items](const db::RowView& row) {
        items[row.integer(8)].append({row.number(2), row.number(3), row.value(4), row.value(5), row.integer(7), row.integer(8)});
    });
    QList<ClosingRow> rows;
    for (const QList<ClosingRow>& itemRows : std::as_const(items)) {
        WarehouseValue shelves(defaultStock);
        double value = 0;
        for (const ClosingRow& row : itemRows) {
            shelves.add(row.warehouse, row.qty);
            value += row.amount;
        }
        const QList<double> values = shelves.split(db::roundHalfAway(value, StockRebuild::Places));
        for (qsizetype i = 0; i < values.size(); ++i) {
            ClosingRow row = i < itemRows.size() ? itemRows.at(i) : ClosingRow{0, 0, 0.0, lowestUnit(itemRows), defaultStock, itemRows.first().item};
            row.amount = values.at(i);
            rows.append(row);
        }
    }
    return rows;
}

// The closing rows of period `p` written as its closing balance.
void writeClosingRows(db::Connection& connection, Period p, qint64 defaultStock)
{
    const QString head = QStringLiteral("INSERT INTO tblStockBal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid)");
    if (defaultStock == 0) {
        const db::Connection::Statement rows = closingRows(connection, p, defaultStock, head);
        connection.execute(rows.sql, rows.params);
        return;
    }
    QList<QVariantList> values;
    for (const ClosingRow& row : shelfRows(connection, p, defaultStock))
        values.append({row.qty, row.amount, row.amountTax, row.unit, row.warehouse, row.item});
    const QString period = QStringLiteral(" SELECT %1, %2, ").arg(p.year).arg(p.month);
    connection.executeOverRows(head + period + QStringLiteral("v.qty, v.amount, v.tax, v.unit, 2, v.stock, v.item FROM %1 AS v"),
                               {{QStringLiteral("qty"), QStringLiteral("REAL")}, {QStringLiteral("amount"), QStringLiteral("REAL")},
                                {QStringLiteral("tax"), QStringLiteral("REAL")}, {QStringLiteral("unit"), QStringLiteral("INTEGER")},
                                {QStringLiteral("stock"), QStringLiteral("INTEGER")}, {QStringLiteral("item"), QStringLiteral("INTEGER")}},
                               values);
}

// The close as the program writes it in a file.
void writeClose(db::Connection& connection, Period current, qint64 defaultStock)
{
    const Period next = current.next();
    writeClosingRows(connection, current, defaultStock);
    FifoLayers::keep(connection, QDate(current.year, current.month, 1), defaultStock != 0);
    connection.execute(QStringLiteral("INSERT INTO tblStockBal (fyear, fperiod, fqty, famount, famounttax, funitid, ftypeid, fstockid, fitemid) "
                                      "SELECT ?, ?, fqty, famount, famounttax, funitid, 1, fstockid, fitemid FROM tblStockBal "
                                      "WHERE fyear = ? AND fperiod = ? AND ftypeid = 2"),
                       {next.year, next.month, current.year, current.month});
    owed::OwedPeriods::carry(connection, current.year, current.month);
    setStoredPeriod(connection, next);
}

// A server set the program logged in to closes in its function, which checks the right and
// writes the balances it works out itself. The first-in-first-out layers take a walk of each
// item's history: the program works them out from the closing balance as the function will
// write it, and the function keeps them only where they add up to its own.
void closeThroughFunction(db::Connection& connection, db::Transaction& tx, Period current, qint64 defaultStock)
{
    const db::Connection::Statement rows = closingRows(connection, current, defaultStock, QString());
    QHash<qint64, FifoWalk::Balance> booked;
    connection.forEachRow(rows.sql, rows.params, [&booked](const db::RowView& row) {
        FifoWalk::Balance& item = booked[row.integer(8)];
        item.qty += row.number(2);
        item.amount += row.number(3);
    });
    QJsonArray layers;
    for (const FifoLayers::Layer& l : FifoLayers::worked(connection, QDate(current.year, current.month, 1), defaultStock != 0, booked))
        layers.append(QJsonObject{{QStringLiteral("item"), l.item}, {QStringLiteral("layer"), l.layer},
                                  {QStringLiteral("qty"), l.qty}, {QStringLiteral("amount"), l.amount}});
    // The call goes with the commit: nothing of the program's comes between its turn and the commit.
    FunctionCall::runCommitting(connection, tx, {{QStringLiteral("SELECT api.close_period(?, ?, CAST(? AS jsonb))"),
                                                  {current.year, current.month,
                                                   QString::fromUtf8(QJsonDocument(layers).toJson(QJsonDocument::Compact))}}});
}

// The reopen as the program writes it in a file.
void writeReopen(db::Connection& connection, Period current)
{
    const Period previous = current.previous();
    connection.execute(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 1"), {current.year, current.month});
    connection.execute(QStringLiteral("DELETE FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 2"), {previous.year, previous.month});
    FifoLayers::remove(connection, QDate(current.year, current.month, 1));
    owed::OwedPeriods::uncarry(connection, current.year, current.month);
    setStoredPeriod(connection, previous);
}

Period periodOf(QDate date)
{
    return Period{date.year(), date.month()};
}

bool before(Period a, Period b)
{
    return std::pair(a.year, a.month) < std::pair(b.year, b.month);
}

// What a date is refused for: it lies in a closed period, or before the set's first period,
// whose stock the initial rows hold.
struct Closed {
    Period period;   // the closed period, or the set's first
    bool beforeStart = false;

    // As a server set's functions name it.
    QString text() const { return beforeStart ? periodText(period) + kBeforeStart : periodText(period); }
};

// The closed period `date` (invalid: the set's first day) lies in, if it does.
std::optional<Closed> closedPeriodOf(const db::Recordset& periods, QDate date)
{
    QHash<int, int> values;
    for (const QVariantList& row : periods.rows())
        values.insert(row.at(0).toInt(), row.at(1).toString().trimmed().toInt());
    const Period start{values.value(StartYearRow), values.value(StartPeriodRow)};
    const Period current{values.value(YearRow), values.value(PeriodRow)};
    const Period dated = date.isValid() ? periodOf(date) : start;
    if (current.year == 0 || !before(dated, current))
        return std::nullopt;
    if (before(dated, start))
        return Closed{start, true};
    return Closed{dated, false};
}

// The first period named in `period`, a text that ends in kBeforeStart, or none.
std::optional<QString> startBefore(const QString& period)
{
    if (!period.endsWith(kBeforeStart))
        return std::nullopt;
    return period.chopped(kBeforeStart.size());
}

} // namespace

db::Connection::Statement periodsQuery()
{
    return {QStringLiteral("SELECT ftypeid, fvalue FROM tblSystemInfo WHERE ftypeid IN (?, ?, ?, ?)"),
            {StartYearRow, StartPeriodRow, YearRow, PeriodRow}};
}

QString billRefusal(const db::Recordset& periods, QDate date)
{
    const std::optional<Closed> closed = closedPeriodOf(periods, date);
    if (!closed)
        return {};
    return billRefusalOf(closed->text());
}

QString billRefusalOf(const QString& period)
{
    if (const std::optional<QString> start = startBefore(period))
        return QStringLiteral("单据日期在账套启用期间（%1）之前，不能保存！\n账套的期初数据是启用时的库存，请把单据日期改在启用期间或以后。")
            .arg(*start);
    return QStringLiteral("%1已经结账，不能保存日期在该期间的单据！\n请把单据日期改在以后的期间，或先反结账。").arg(period);
}

QString actionRefusal(const db::Recordset& periods, QDate date)
{
    const std::optional<Closed> closed = closedPeriodOf(periods, date);
    if (!closed)
        return {};
    return actionRefusalOf(closed->text());
}

QString actionRefusalOf(const QString& period)
{
    if (const std::optional<QString> start = startBefore(period))
        return QStringLiteral("单据日期在账套启用期间（%1）之前，不能反审核、作废、恢复或删除！\n"
                              "账套的期初数据是启用时的库存，启用以前的单据只能审核，或在审核前把日期改在启用期间或以后。")
            .arg(*start);
    return QStringLiteral("%1已经结账，该期间的单据不能反审核、作废、恢复或删除！\n如确需改动，请先反结账。").arg(period);
}

QString costingRefusal(db::Connection& connection, QDate from)
{
    const db::Connection::Statement read = periodsQuery();
    const std::optional<Closed> closed = closedPeriodOf(connection.query(read.sql, read.params), from);
    if (!closed)
        return {};
    if (closed->beforeStart)
        return QStringLiteral("核算的起始日期在账套启用期间（%1）之前！\n请把核算的起始日期改在启用期间或以后。")
            .arg(periodText(closed->period));
    return QStringLiteral("%1已经结账，不能重新核算该期间的出库成本！\n请把核算的起始日期改在以后的期间，或先反结账。")
        .arg(periodText(closed->period));
}

QList<OpenBill> openBills(db::Connection& connection, Period period)
{
    // The first close counts the bills dated before its month as well.
    const QString from = opensFromLines(connection, period) ? QString() : firstDay(period);
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT a.finterid, a.fbillno, a.fdate, a.ftrantype, b.fNewBillName FROM icstockbill AS a "
                       "LEFT JOIN tblMaxBillNo AS b ON b.fTypeId = a.ftrantype WHERE a.ftrantype <> 0 AND a.fstatus = 0 "
                       "AND a.fcancellation = 0 AND a.fdate >= ? AND a.fdate < ? ORDER BY a.fdate, a.finterid"),
        {from, firstDay(period.next())});
    QList<OpenBill> bills;
    for (const QVariantList& r : rs.rows())
        bills << OpenBill{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toInt(), r.at(4).toString()};
    return bills;
}

// The checks run under the write lock, so no bill saved and no close run by another program
// can come between them and the rows they allow.
QString close(db::Connection& connection, Period current, qint64 defaultStock)
{
    const db::LongWork closing(connection);
    db::Transaction tx(connection);
    if (!storedPeriodIs(connection, current))
        return mismatch(current, QStringLiteral("结账"));
    if (!openBills(connection, current).isEmpty())
        return QStringLiteral("当前期间存在未审核的单据!不能结账\n请通过系统设置->本期未审核的单据来了解详细信息!");
    if (hasRows(connection, current, 2) || hasRows(connection, current.next(), 1))
        return QStringLiteral("%1已经结账，不能重复结账!").arg(periodText(current));
    if (const QString unpriced = unpricedRefusal(connection, current); !unpriced.isEmpty())
        return unpriced;
    if (const QString unpaid = owed::OwedPeriods::closeRefusal(connection, current.year, current.month); !unpaid.isEmpty())
        return unpaid;

    SetWrites::of(connection).run(
        [&] {
            writeClose(connection, current, defaultStock);
            tx.commit();
        },
        [&] { closeThroughFunction(connection, tx, current, defaultStock); });
    return {};
}

QString reopen(db::Connection& connection, Period current, Period start)
{
    if (current == start)
        return QStringLiteral("当前期间是账套启用期间,不能反结账!");
    const db::LongWork reopening(connection);
    db::Transaction tx(connection);
    if (!storedPeriodIs(connection, current))
        return mismatch(current, QStringLiteral("反结账"));
    const Period previous = current.previous();
    // Opening rows without a close behind them come from a carry-forward: the bills they sum
    // are gone, so removing them would lose the stock.
    if (hasRows(connection, current, 1) && !hasRows(connection, previous, 2))
        return QStringLiteral("%1的期初数据来自账套结转，不能反结账!").arg(periodText(current));

    SetWrites::of(connection).run(
        [&] {
            writeReopen(connection, current);
            tx.commit();
        },
        [&] { FunctionCall::runCommitting(connection, tx, {{QStringLiteral("SELECT api.reopen_period(?, ?)"), {current.year, current.month}}}); });
    return {};
}

} // namespace PeriodClose
