#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Rounds half to even at `decimals` places, as the account set's stored amounts are rounded.
double roundHalfEven(double value, int decimals);

// Registers the functions that views and operator-written SQL use and SQLite lacks:
// "isnull"(x) / "isnull"(x, y), year(d), month(d), day(d), and round() rounding half to even.
void registerSqlFunctions(sqlite3* db);

// SQLite reads ISNULL as an operator, so the function must be called by its quoted name.
// Rewrites the calls isnull(...) of SQL written in the older dialect outside string literals.
QString quoteIsNullCalls(const QString& sql);

} // namespace db
