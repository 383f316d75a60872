#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace db {

// The connections a program keeps to its sets: opening one costs several exchanges with a
// server, and each keeps what it learned (its session settings, its prepared statements),
// so every piece of work of one thread on one set borrows the same connection, opened at
// the first and kept until closeAll(). A borrower nested in another's work shares its
// transaction, as nested users of one ConnectionHolder do. When the last borrower lets go, a
// transaction it left open is rolled back, as closing the connection would. A connection the
// server closed is opened afresh at the next borrow, with the refusal a fresh open gives.
//
// A file set's connection is kept the same way: opening one reads the file's schema and, after
// the last one closed, makes its log anew. Once the set's name leads to another file (moved,
// restored or compacted) the next borrow opens the file now there. Work kept apart on a file set
// gets a connection of its own each time.
//
// A connection is used by one thread only: each thread keeps its own.
namespace SharedConnections {

// The calling thread's connection to `setName`, or nullptr with `error` as Connection::open
// gives it. `requiredTable` is checked when the connection is opened.
ConnectionPtr borrow(const QString& setName, QString* error = nullptr, const QString& requiredTable = QString());
// A connection kept apart from the program's for work that must not share its transaction (a
// report's query run in the background, the lists looked up while keys are typed), lent to one
// thread at a time, whichever thread that is: a connection any such work kept before is lent
// again, so that a report's first run opens none where the lists' is kept. Work that starts
// while others run gets a connection of its own, kept afterwards while few are.
ConnectionPtr borrowApart(const QString& setName, QString* error = nullptr);
// Lets go of every connection the calling thread keeps, and of those kept apart: before a set
// is dropped, or after its tables were made anew. One still borrowed closes when its last
// borrower lets go.
void closeAll();
// The same for all but the one to `setName`: at a log-in, for the sets of the session before.
void keepOnly(const QString& setName);
// Takes the calling thread's kept connection to `setName` from it, for another thread to keep
// (adopt) once this one is done with it: work run off the window's thread hands its connection
// to the window's. Null where none is kept or it is still borrowed.
ConnectionPtr handOver(const QString& setName);
// Keeps `connection` to `setName` for the calling thread, in place of one it kept.
void adopt(const QString& setName, ConnectionPtr connection);
// How many connections the calling thread keeps.
int kept();

} // namespace SharedConnections

} // namespace db
