#pragma once

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QString>

namespace db {

class Connection;
class Recordset;

// The mark a set carries (table tblSetMark, one row; only a server set's ever changes): a number that work replacing or
// rewriting the set under the exclusive claim changes. A program keeps the mark it found when it
// claimed the set, and each of its write transactions checks, right after taking its turn as a
// writer, that the set still carries it. A set without the table, or without its row, carries
// mark 0, so a set made before the mark existed reads the same to every program until its
// first replacement.
//
// On a server the check also compares the table itself: the object number the server gave it
// when it was made. A dump restored by the server's own tools (pg_restore --clean) carries the
// mark of the moment it was taken, but its tables are made anew, and so is that number.
namespace SetMark {

// What a set carries: its mark, and the server's number of its mark table (0 in a file, and
// where the set has no such table).
struct Carried {
    qint64 mark = 0;
    qint64 table = 0;
};

// What `set` carries now.
Carried read(Connection& set);
// On a server, the one read that tells what the set carries, to send among others (queryAll):
// it reads a set without the table as mark 0 too. `carriedBy` takes its answer.
QString serverRead();
Carried carriedBy(const Recordset& answer);
// Whether a set that carries `now` is still the one a program claimed carrying `claimed`. Where
// the program found no mark table, one made since (by the owner's log-in) is no replacement.
bool stillCarries(const Carried& now, const Carried& claimed);
// Makes the table, carrying mark 0, in a set made before it. Throws DbError (Denied for a role
// that may not make tables there).
void addTable(Connection& set);
// A new mark for `set`, in its transaction: made by a role that may make the table where the set
// has none yet. Throws DbError.
void change(Connection& set);
// The statement a write transaction sends after taking its turn: it fails, telling the program
// its write is refused, unless the set still carries `claimed`.
QByteArray check(const Carried& claimed);
// Whether the server's error `state` is that statement's refusal.
bool isRefusal(const QByteArray& state);
// What the operator is told of a set replaced since the log-in, and what to do.
QString replacedText();
// The refusal by that statement of a write (`writing`), the log-in offered again, or of a read.
DbError refusal(bool writing);

} // namespace SetMark

} // namespace db
