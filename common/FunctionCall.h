#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

// Calls of the set's functions on a server set the program logged in to, for a write that goes
// through them (SetWrites).
namespace FunctionCall {

// Runs `calls` in one exchange, in a transaction of its own (written `writing`) that commits
// with them, or within the one `c` has open, and returns their answers: none where the server
// kept the work and its answers were lost on the way. Throws db::DbError; a function's refusal
// comes as Denied, with its words.
QList<db::Recordset> runAll(db::Connection& c, const QList<db::Connection::Statement>& calls,
                            db::Connection::Writing writing = db::Connection::Writing::Alone);
// The same within `transaction`, the outermost one on `c`, whose commit goes with the calls:
// work that read the set in it first sends its write and its commit in one exchange.
QList<db::Recordset> runCommitting(db::Connection& c, db::Transaction& transaction, const QList<db::Connection::Statement>& calls);
// `answers`, which the caller needs: where they were lost, throws db::DbError, which says so.
const QList<db::Recordset>& needed(const QList<db::Recordset>& answers);
// Runs one call as runAll does and returns its answer, which the caller needs.
db::Recordset run(db::Connection& c, const db::Connection::Statement& call);
// The array literal of `values`, for a parameter cast to an array type.
QString arrayOf(const QStringList& values);
QString arrayOf(const QList<qint64>& ids);

} // namespace FunctionCall
