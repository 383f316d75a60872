/*
 * Works out the first and last day of a current period, from the session or from the set's stored
 * rows, and words a question when a costing run would end before bills of that period.
 */
#include "common/stockbooks/LaterBills.h"

#include "common/ParameterRows.h"
#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace LaterBills {

namespace {

QDate firstDayOf(int year, int month)
{
    return QDate(year, month, 1);
}

// The first day of the period the set's own rows name.
QDate setsPeriod(db::Connection& connection)
{
    // A missing or non-numeric value becomes 0, which makes the date invalid, and question then
    // asks nothing.
    const auto row = [&connection](int id) {
        return connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {id}).toString().trimmed().toInt();
    };
    return firstDayOf(row(parameterrows::CurrentYear), row(parameterrows::CurrentPeriod));
}

} // namespace

QDate periodFirstDay(const Session& session)
{
    return firstDayOf(session.gCurrentYear, session.gCurrentPeriod);
}

QDate periodLastDay(const Session& session)
{
    const QDate first = periodFirstDay(session);
    // Going a month on and a day back gives the right last day for any month length.
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

QString question(db::Connection& connection, QDate end)
{
    const QDate first = setsPeriod(connection);
    if (!end.isValid() || !first.isValid())
        return {};
    const QDate last = first.addMonths(1).addDays(-1);
    // In a March period an end on the 18th goes on to count bills from the 19th to the 31st; an
    // end on the 31st stops here.
    if (end < first || end >= last)
        return {};
    // Dates are compared as text, day by day: a bill on the last day at any hour is in.
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT count(*), max(fdate) FROM icstockbill WHERE fcancellation = 0 AND fdate >= ? AND fdate < ?"),
        {end.addDays(1).toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate)});
    const int count = rs.rows().isEmpty() ? 0 : rs.rows().first().value(0).toInt();
    if (count == 0)
        return {};
    // The latest date may carry a time of day, which is cut off for display.
    const QString latest = rs.rows().first().value(1).toString().left(10);
    return QStringLiteral("本期还有 %1 张单据的日期在截止日期 %2 之后（最晚 %3），这次核算不包括它们。\n"
                          "一般核算到本期最后一天（%4）。是否仍按截止日期 %2 核算？")
        .arg(count)
        .arg(end.toString(Qt::ISODate), latest, last.toString(Qt::ISODate));
}

} // namespace LaterBills
