#pragma once

#include <QDate>
#include <QString>

namespace db { class Connection; }
struct Session;

// The bills of the current period dated after a costing run's end date, which the run leaves
// out: a count dated on the 20th is not costed by a run to the 18th.
namespace LaterBills {

// The current period's first and last day; invalid dates when the session knows no period.
QDate periodFirstDay(const Session& session);
QDate periodLastDay(const Session& session);

// The question to put before a run to `end` leaves out bills of the period (cancelled bills
// aside); empty when it leaves out none.
QString question(db::Connection& connection, const Session& session, QDate end);

} // namespace LaterBills
