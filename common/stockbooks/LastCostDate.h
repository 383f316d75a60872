#pragma once

#include <QDate>

namespace db { class Connection; }

// The end date of the last issue-costing run (parameter row 45), shared by both methods.
namespace LastCostDate {

// An invalid date when no run has been recorded (or the stored text is not a date).
QDate read(db::Connection& connection);
void write(db::Connection& connection, QDate endDate);

} // namespace LastCostDate
