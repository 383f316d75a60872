#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

// Calls of the set's functions on a server set the program logged in to, for a write that goes
// through them (SetWrites).
namespace FunctionCall {

// Runs `calls` in one exchange, in a transaction of its own (written `writing`) that commits
// with them, or within the one `c` has open, and returns their answers. Throws db::DbError; a
// function's refusal comes as Denied, with its words, and work the server kept whose answer was
// lost says so.
QList<db::Recordset> runAll(db::Connection& c, const QList<db::Connection::Statement>& calls,
                            db::Connection::Writing writing = db::Connection::Writing::Alone);
// The same for one call, and its answer.
db::Recordset run(db::Connection& c, const db::Connection::Statement& call);
// The array literal of `values`, for a parameter cast to an array type.
QString arrayOf(const QStringList& values);
QString arrayOf(const QList<qint64>& ids);

} // namespace FunctionCall
