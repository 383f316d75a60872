#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QStringList>

// One call of the set's functions on a server set the program logged in to, for a write that
// goes through them (db::OperatorProof::throughFunctions).
namespace FunctionCall {

// Runs `call` in a transaction of its own, or within the one `c` has open, and returns its
// answer. Throws db::DbError; a function's refusal comes as Denied, with its words, and work the
// server kept whose answer was lost says so.
db::Recordset run(db::Connection& c, const db::Connection::Statement& call);
// The array literal of `values`, for a parameter cast to an array type.
QString arrayOf(const QStringList& values);
QString arrayOf(const QList<qint64>& ids);

} // namespace FunctionCall
