#pragma once

#include <QByteArrayList>
#include <functional>

// What the server makes of an operator's statement, learnt from the query tree it keeps for a
// temporary object holding the statement. The object is made and read in a transaction (or a
// savepoint) that is then rolled back: the statement is parsed, never planned nor run, so its
// tree comes without the rights to what it reads or writes. Making the object needs the
// database's TEMP right, which the server grants everyone unless the administrator revoked it.
namespace db::ServerTree {

// Runs one statement with its values (as text) on the server and returns the first column
// of each row; throws DbError.
using Ask = std::function<QByteArrayList(const QByteArray& statement, const QByteArrayList& values)>;

// The tree the server keeps for the temporary object `make` creates, as `read` (one row, one
// column) reads it back. `inTransaction`: a transaction is open, and the work keeps to a
// savepoint of its own. Throws DbError when the server refuses either.
QByteArray keptFor(const QByteArray& make, const QByteArray& read, bool inTransaction, const Ask& ask);

// Whether `statement` (one statement that returns rows, without its closing ";") writes rows:
// an INSERT, UPDATE, DELETE or MERGE, alone or inside WITH. Told whoever may write what it
// writes. Throws DbError when the server refuses the statement.
bool writes(const QByteArray& statement, bool inTransaction, const Ask& ask);

} // namespace db::ServerTree
