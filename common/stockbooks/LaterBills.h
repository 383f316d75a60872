#pragma once

#include <QDate>
#include <QString>

namespace db { class Connection; }
struct Session;

// The bills of the current period dated after a costing run's end date, which the run leaves
// out: a count dated on the 20th is not costed by a run to the 18th.
namespace LaterBills {

// The session's current period's first and last day; invalid dates when it knows no period.
QDate periodFirstDay(const Session& session);
QDate periodLastDay(const Session& session);

// The question to put before a run to `end`, a day inside the set's current period (its rows
// 4 and 5), leaves out bills of the period dated after it (cancelled bills aside); empty when it
// leaves out none. A run that ends before the period began re-costs earlier months on purpose,
// and one that ends on its last day or after leaves nothing of it out: neither is asked about.
QString question(db::Connection& connection, QDate end);

} // namespace LaterBills
