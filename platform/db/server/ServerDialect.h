#pragma once

#include <QStringList>

namespace db {

// Rewrites the program's SQL for the PostgreSQL server: "?" placeholders become "$1".., quoted
// names are folded to lower case as the server folds bare ones, LIKE compares without regard to
// case as it does in a file, "temp." names the session's own tables, and table definitions take
// the server's types for SQLite's (REAL, BLOB, case-blind TEXT, self-numbering keys). Text in
// '...' literals and comments is left exactly as it is. Everything else the two dialects write
// alike; the few functions a file set has and the server lacks come with the server schema.
namespace ServerDialect {

QString translate(const QString& sql);
// The statements of a script, without the empty ones (blanks, comments, lone ";").
QStringList statements(const QString& sql);

} // namespace ServerDialect

} // namespace db
