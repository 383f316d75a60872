#pragma once

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"

#include <QByteArray>

// The server's advisory locks the program keeps on a set: the writers' turn, taken within a
// write transaction, and the claims, held by a session. A set with the program's functions
// takes them through those (api.take_turn, api.claim, ...), which the clerks' role may call
// where the server's own lock functions are kept from it; a set without them (one a tool made,
// or whose owner has not yet logged in with this program) takes them with the server's own.
// Both ways take the same locks, so programs of either way keep out each other alike.
namespace db::ServerLocks {

enum class Way { Functions, Direct };

// How long a session may hold the writers' turn before a writer waiting for it ends that
// session (api.end_idle_holders): every honest write holds it for far less, a batch of many
// (an import's, a costing run's) included.
inline constexpr int kTurnHeldBoundMs = 5000;

// The statement that takes the writers' turn: `alongside` the writers that only add rows.
QByteArray writersTurn(bool alongside, Way way);
// The statement after which a transaction begun alongside is the only such one that goes on.
QByteArray closingTurn(Way way);
// The statement that takes the claim of `kind` without waiting, answering whether it did.
Connection::Statement claim(AccountSetLock::Kind kind, Way way);
Connection::Statement release(AccountSetLock::Kind kind, Way way);
QByteArray releaseAll(Way way);
// The key of the claims of `kind`, as the server lists the locks (pg_locks.objid).
qint64 listedKey(AccountSetLock::Kind kind);

} // namespace db::ServerLocks
