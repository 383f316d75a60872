#pragma once

#include <QDate>

namespace db { class Connection; }

// Moves the bills of a demonstration account set into the current month (each keeping its day,
// or the month's last day when that day does not exist), dates every bill after today as
// today, and clears the demonstration flag (parameter row 100), all in one transaction. On a
// server set logged in through the program's functions, the server's function does it.
namespace DemoRefresh {

void run(db::Connection& connection, const QDate& today);

} // namespace DemoRefresh
