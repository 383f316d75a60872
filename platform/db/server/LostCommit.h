#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>

namespace db {

// What became of a write transaction whose commit's answer was lost on the way back: it
// committed exactly when its write key (WriteKeys) is in the set. The question that finds the
// key absent stores it spent in the same statement, so that the write, should the network still
// deliver it (a batch held up on the way and passed on late), is refused on its key and never
// commits: "not done" is answered only of work that can no longer be done. Before it asks, it
// ends the session the write went on, where that is still there, so that nothing the network
// still holds for it runs, and a transaction of it still open ends one way or the other. A
// transaction still ending that stored the key is waited for, a few seconds at most; one that
// stored no key (a set not yet given the table) cannot be told.
namespace LostCommit {

enum class Outcome { Committed, Undone, Unknown };

// A session of the server: its process id, and when it began (backend_start, as the server
// writes it), which tells it from a later session given the same id and from another server's.
struct Session {
    qint64 pid = 0;
    QString started;
};
// The statement that ends `session`, whose write's answer was lost, where it waits for the
// program (idle, or for the rest of a batch), and waits a second at most until it is gone; one
// row, how many sessions it asked to end. A session still running a statement, one the caller
// may not see, and one begun at another time are left alone. Empty where `session` cannot be
// told.
QByteArray ending(const Session& session);

// The question about the transaction that stored `key`, in the program's SQL, as one text of
// statements whose last one's answer tells (outcome()); it waits `lockWaitSeconds` at most for a
// transaction still ending that stored the key, is refused (lock_timeout) when it waits longer,
// and then changes nothing.
QByteArray question(const QString& key, int lockWaitSeconds);
// The same through the set's functions, for a role that may not write the key's table: its
// answer's one value tells.
Connection::Statement call(const QString& key);
Outcome outcome(const QByteArray& answer);

} // namespace LostCommit

} // namespace db
