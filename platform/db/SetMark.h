#pragma once

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QString>

namespace db {

class Connection;

// The mark a set carries (table tblSetMark, one row; only a server set's ever changes): a number that work replacing or
// rewriting the set under the exclusive claim changes. A program keeps the mark it found when it
// claimed the set, and each of its write transactions checks, right after taking its turn as a
// writer, that the set still carries it. A set without the table, or without its row, carries
// mark 0, so a set made before the mark existed reads the same to every program until its
// first replacement.
namespace SetMark {

// The mark `set` carries now.
qint64 read(Connection& set);
// Makes the table, carrying mark 0, in a set made before it. Throws DbError (Denied for a role
// that may not make tables there).
void addTable(Connection& set);
// A new mark for `set`, in its transaction: made by a role that may make the table where the set
// has none yet. Throws DbError.
void change(Connection& set);
// The statement a write transaction sends after taking its turn: it fails, telling the program
// its write is refused, unless the set carries `mark`.
QByteArray check(qint64 mark);
// Whether the server's error `state` is that statement's refusal.
bool isRefusal(const QByteArray& state);
// The refusal of a write by that statement, with the server's words.
DbError refusal(const QString& engineText, const QString& sql);

} // namespace SetMark

} // namespace db
