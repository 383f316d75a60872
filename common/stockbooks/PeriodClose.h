#pragma once

#include "common/Session.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

// Closing and reopening an accounting period (one calendar month). A close writes, per
// warehouse, item and unit, the period's closing balance as closing rows (kind 2) of the
// period and opening rows (kind 1) of the next, and keeps each item's first-in-first-out layers
// where they add up to its booked value (FifoLayers); a reopen removes them. The stock figures never
// read these rows (OpeningRule), so neither changes any stock.
namespace PeriodClose {

struct Period {
    int year = 0;
    int month = 0;
    Period next() const { return month == 12 ? Period{year + 1, 1} : Period{year, month + 1}; }
    Period previous() const { return month == 1 ? Period{year - 1, 12} : Period{year, month - 1}; }
    bool operator==(const Period&) const = default;
};

// A bill of the period that is neither checked nor cancelled (kind 0 never counts): what
// keeps the period from being closed. The first close counts the bills dated before its month
// too, and so lists them.
struct OpenBill {
    qint64 id = 0;
    QString number;
    QString date;
    int kind = 0;
    QString kindName;   // "" when the kind has no numbering row
};
QList<OpenBill> openBills(db::Connection& connection, Period period);

// Each returns "" when committed, or the refusal to show (nothing written). A failing
// statement throws db::DbError after everything is rolled back. A server set the program
// logged in to with its functions closes and reopens through them (api.close_period,
// api.reopen_period), which check the operator's right and the same things again; their
// refusal throws db::DbError as well.
//
// `current` is the session's period; the account set's own rows 4 and 5 must agree with it.
// With a default warehouse (the set keeps all its kinds) what names none closes in it.
QString close(db::Connection& connection, Period current, qint64 defaultStock = session().gDefaultStockId);
// `start` is the account set's first period, which cannot be reopened.
QString reopen(db::Connection& connection, Period current, Period start);

// While the set keeps all its kinds, the months from the set's first period up to its current
// one are closed: no bill dated in them is saved and no costing run prices their lines. So is
// every day before the first period, whose stock the initial rows hold: a bill dated there is
// refused, and one that is there already is only checked; the first close counts it.
//
// The read of the set's first and current periods, to go in a save's own exchange.
db::Connection::Statement periodsQuery();
// Why a bill dated `date` is refused, naming its closed period, or "" when it is not; `periods`
// is the answer to periodsQuery().
QString billRefusal(const db::Recordset& periods, QDate date);
// The same for the closed period named `period` ("<year>年第<month>期", or the first period's
// name followed by "之前" for a date before it), as a server set's functions name it.
QString billRefusalOf(const QString& period);
// The same for unchecking, cancelling, uncancelling or deleting a bill dated `date`.
QString actionRefusal(const db::Recordset& periods, QDate date);
// The same for the closed period named `period`, as billRefusalOf takes it.
QString actionRefusalOf(const QString& period);
// Why a costing run starting on `from` (invalid: from the first bill) is refused, or "".
QString costingRefusal(db::Connection& connection, QDate from);

} // namespace PeriodClose
