#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Rounds a figure at `decimals` places (0 to 15), half away from zero on the decimal the value
// reads as to 15 significant digits: 166.125 gives 166.13 and 2.675 gives 2.68, though the
// nearest binary double of 2.675 lies below it, and 0.7 * 1.5 gives 1.05. The one rule of every
// figure the program stores, shows, prints or exports, in SQL (round()) as in C++; a server
// set's round() rounds the same way.
double roundHalfAway(double value, int decimals);

// Registers the functions that views and operator-written SQL use and SQLite lacks:
// "isnull"(x) / "isnull"(x, y), year(d), month(d), day(d), and round() rounding as roundHalfAway.
void registerSqlFunctions(sqlite3* db);

// SQLite reads ISNULL as an operator, so the function must be called by its quoted name.
// Rewrites the calls isnull(...) of SQL written in the older dialect outside string literals.
QString quoteIsNullCalls(const QString& sql);

} // namespace db
