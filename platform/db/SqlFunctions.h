#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Rounds half to even at `decimals` places, as the account set's stored amounts are rounded.
double roundHalfEven(double value, int decimals);
// Rounds a figure to show, print or export at `decimals` places (0 to 15), half away from zero
// on the decimal the value reads as: 166.125 gives 166.13 and 2.675 gives 2.68, though the
// nearest binary double of 2.675 lies below it. The one rule of every figure the program shows.
double roundHalfAway(double value, int decimals);

// Registers the functions that views and operator-written SQL use and SQLite lacks:
// "isnull"(x) / "isnull"(x, y), year(d), month(d), day(d), and round() rounding half to even.
void registerSqlFunctions(sqlite3* db);

// SQLite reads ISNULL as an operator, so the function must be called by its quoted name.
// Rewrites the calls isnull(...) of SQL written in the older dialect outside string literals.
QString quoteIsNullCalls(const QString& sql);

} // namespace db
