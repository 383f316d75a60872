/*
 * Deletes the bills, bill lines and balance rows that precede the current period, and keeps the
 * deletion only if the stock sums come out unchanged. trim asks refusal first, then compares
 * stockSums from before and after the deletes inside one transaction. An empty string means
 * success; a message means the set was left as it was.
 */
#include "app/accountset/CarryForward.h"

#include "common/owed/OwedPeriods.h"
#include "common/stockbooks/FifoLayers.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"
#include "platform/db/server/ServerRoles.h"

#include <QDate>

namespace CarryForward {

namespace {

const QString kNotClosed = QStringLiteral("上一期间尚未结账，不能结转！请先结账。");

// Bills dated before the first day of the current period.
QString periodStart(const Periods& p)
{
    return QDate(p.year, p.month, 1).toString(Qt::ISODate);
}

// Balance rows of an earlier period, and the initial rows, whose stock the opening rows of the
// current period now carry.
const QString kOlderBalances = QStringLiteral(
    "FROM tblStockBal WHERE fyear IS NULL OR fyear < ?1 OR (fyear = ?1 AND fperiod < ?2)");

// Rows where quantity and amount are both zero are left out, and the order by item lets trim
// compare two results row for row.
QList<QVariantList> stockSums(db::Connection& c)
{
    QVariantList params;
    const QString sql = StockRebuild::sumsSql(params);
    return c.query(QStringLiteral("SELECT * FROM (%1) AS sums WHERE fqty <> 0 OR famount <> 0 ORDER BY fitemid").arg(sql), params)
        .rows();
}

} // namespace

QString refusal(db::Connection& c, const Periods& p)
{
    if (p.year < 1 || p.month < 1 || p.month > 12)
        return QStringLiteral("账套尚未设置当前期间，不能结转！");
    if (p.year < p.startYear || (p.year == p.startYear && p.month <= p.startMonth))
        return QStringLiteral("当前期间是账套的启用期间，没有可以结转的数据！");
    if (const QString owner = db::ServerRoles::ownerRefusal(c, QStringLiteral("账套结转")); !owner.isEmpty())
        return owner;
    // January looks back across the year: 2024/1 gives 2023/12, while 2024/3 gives 2024/2.
    const int prevYear = p.month == 1 ? p.year - 1 : p.year;
    const int prevMonth = p.month == 1 ? 12 : p.month - 1;
    const bool closed =
        c.scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 2"),
                 {prevYear, prevMonth})
            .toInt()
        > 0;
    const bool opened =
        c.scalar(QStringLiteral("SELECT count(*) FROM tblStockBal WHERE fyear = ? AND fperiod = ? AND ftypeid = 1"),
                 {p.year, p.month})
            .toInt()
        > 0;
    if (closed && opened)
        return {};
    // A close of a period without any stock writes no rows: then nothing may hold stock before.
    return stockSums(c).isEmpty() ? QString() : kNotClosed;
}

QString trim(db::Connection& c, const Periods& p)
{
    const QString refused = refusal(c, p);
    if (!refused.isEmpty())
        return refused;
    const db::LongWork trimming(c);
    db::Transaction tx(c);
    const QList<QVariantList> before = stockSums(c);
    const QString start = periodStart(p);
    owed::OwedPeriods::trimBefore(c, QDate(p.year, p.month, 1));
    // The lines go before their bills, because the subquery finds them through the bills' dates.
    c.execute(QStringLiteral("DELETE FROM icstockbillentry WHERE finterid IN (SELECT finterid FROM icstockbill WHERE fdate < ?)"),
              {start});
    c.execute(QStringLiteral("DELETE FROM icstockbill WHERE fdate < ?"), {start});
    // The two values serve three places, as ?1 occurs twice. For 2024/3 this deletes 2023 and
    // 2024/1 to 2, and keeps the opening rows of 2024/3.
    c.execute(QStringLiteral("DELETE ") + kOlderBalances, {p.year, p.month});
    FifoRestart::forgetBefore(c, QDate(p.year, p.month, 1));
    FifoLayers::forgetBefore(c, QDate(p.year, p.month, 1));
    // Rows are compared whole, so a changed amount stops the trim as much as a changed quantity.
    if (stockSums(c) != before)
        return kNotClosed;   // the transaction rolls back
    tx.commit();
    return {};
}

} // namespace CarryForward
