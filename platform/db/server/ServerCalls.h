#pragma once

#include "platform/db/server/ServerTree.h"

#include <QStringList>

// Which functions an operator's statement would call on a server, learnt without running it.
//
// An operator's report may only read. A read-only transaction keeps it from writing the set,
// but not from what the server's functions do besides: end other sessions, take the
// program's advisory locks, read the server's files, reload its settings. Such a function
// cannot be taken away from the program's role by the set's owner (only a superuser may
// revoke what the server grants everyone), so the statement is checked instead.
//
// The server itself tells what the statement calls: it is made into a temporary view, never
// run, and the view's stored query tree names every function, operator and aggregate it
// uses by number, however the text was quoted, cased or nested. A function that may do more
// than read is one the server marks volatile, the few that only give a changing value
// (random, clock_timestamp, ...) apart. The limits: the functions the set's own views call
// and what a function runs inside itself are not seen, so a function that is marked stable
// but does more (only one made by hand on the server) would get through; and the check
// needs the right to make temporary objects in the database (TEMP, which the server grants
// everyone unless the administrator revoked it).
namespace db::ServerCalls {

// The names of the functions `statement` (one query, without its closing ";") would call
// that may do more than read, sorted; none when it only reads. `inTransaction`: a
// transaction is open, and the check keeps to a savepoint of its own. Throws DbError when
// the server refuses the statement.
QStringList beyondReading(const QByteArray& statement, bool inTransaction, const ServerTree::Ask& ask);

// The operator's refusal of a statement that calls `names`.
QString refusal(const QStringList& names);

} // namespace db::ServerCalls
