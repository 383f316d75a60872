/*
 * Re-dates a set's bills either through one server call or in a local transaction that shifts each
 * dated row, caps the results at today and then drops the flag.
 */
#include "app/login/DemoRefresh.h"

#include "common/FunctionCall.h"
#include "platform/db/Connection.h"
#include "platform/db/server/OperatorProof.h"

namespace DemoRefresh {

void run(db::Connection& c, const QDate& today)
{
    if (db::OperatorProof::throughFunctions(c)) {
        FunctionCall::runAll(c, {{QStringLiteral("SELECT api.refresh_demonstration(CAST(? AS date))"), {today.toString(Qt::ISODate)}}});
        return;
    }
    db::Transaction tx(c);
    const db::Recordset bills =
        c.query(QStringLiteral("SELECT finterid, fdate FROM icstockbill WHERE ftrantype <> 0"));
    for (const QVariantList& row : bills.rows()) {
        const QDate old = QDate::fromString(row.at(1).toString().left(10), Qt::ISODate);
        // A bill of 31 January run on 10 April gets min(31, 30) = 30, so 30 April; an unreadable
        // date takes today's day.
        const int day = old.isValid() ? std::min(old.day(), today.daysInMonth()) : today.day();
        const QDate moved(today.year(), today.month(), day);
        c.execute(QStringLiteral("UPDATE icstockbill SET fdate = ?, fyear = ?, fperiod = ? WHERE finterid = ?"),
                  {moved.toString(Qt::ISODate), today.year(), today.month(), row.at(0)});
    }
    const QString todayText = today.toString(Qt::ISODate);
    // ISO dates compare correctly as text; that 30 April becomes 10 April, its year and period
    // still right.
    c.execute(QStringLiteral("UPDATE icstockbill SET fdate = ? WHERE fdate > ?"), {todayText, todayText});
    // Log-in calls this only while row 100 holds 1, so later log-ins leave the dates alone.
    c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (100)"));
    tx.commit();
}

} // namespace DemoRefresh
