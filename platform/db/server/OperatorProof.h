#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace db {

// The operator a program logged in as on a server set, proved to the server on each of the
// program's sessions with it: the key derived from the password at log-in, kept in memory for
// the program's run and never written anywhere, nor sent. A session proves it with its first
// call of the set's functions (api), in the same exchange, by a proof that answers the session's
// own challenge (PgConnection::sessionChallenge), as SCRAM's ClientProof does: seen in the server's
// log or on the wire, it proves nobody in any other session. A session renewed after a loss
// proves it again without asking the operator.
namespace OperatorProof {

// Who logs in, and the key derived from the password typed (empty for no password).
struct Credentials {
    int userId = 0;
    QByteArray key;
};

// `bytes` exclusive-or'ed with the HMAC-SHA-256 of `message` under `secret` (api.hmac), as many
// bytes as the HMAC has: what the set's functions take masked, to unmask it.
QByteArray masked(QByteArray bytes, const QByteArray& secret, const QByteArray& message);
// The proof of `purpose` ("log-in 7") that the session of `c` answers with `key`: the key
// masked with the HMAC-SHA-256 of the purpose and the session's challenge under the key's
// SHA-256 image, which the set keeps (api.proof_mask). Empty for an empty key. Throws DbError
// where the session cannot be asked its challenge.
QByteArray proofOf(Connection& c, const QString& purpose, const QByteArray& key);
// The log-in of `who` on the session of `c`; answers whether the key is the user's, and where
// it is the session works as that user from then on.
Connection::Statement logIn(Connection& c, const Credentials& who);
// The same for the session whose challenge is `challenge`, read on another of the program's
// sessions (challengeRead) so that it costs that session no exchange of its own.
Connection::Statement logIn(const QString& challenge, const Credentials& who);
// The read of the challenge of the program's session `session` (the server's process for it,
// Connection::sessionNumber), which the server shows to the sessions of the same role; and the
// challenge its answer gives, empty where that session is gone.
Connection::Statement challengeRead(qint64 session);
QString challengeFrom(const Recordset& answer);
bool passed(const Recordset& answer);
// Keeps the proof for the program's sessions with the set of `c`, whose session has just given it.
void remember(Connection& c, const Credentials& who);
// Lets the proof for the set `uri` go: the program's sessions with it write with the program's SQL
// again. A tool whose work through the functions is done leaves the set to its owner so.
void forget(const QString& uri);
// The log-in the session of `c` is yet to give, where the program logged in to its set; none
// where it has given it or there is nobody to prove. Its answer goes to gave().
std::optional<Connection::Statement> dueProof(Connection& c);
// Records that the session of `c` gave the proof, where `answer` to dueProof()'s log-in says it passed.
void gave(const Connection& c, const Recordset& answer);
// Gives the log-in the session of `c` is yet to give (dueProof), before it reads: what goods
// cost shows on a server set only to a session whose operator may see it. One that cannot give
// it reads on without the operator. Nothing where the set's reads are alike (setReadsAlike).
void proveIfDue(Connection& c);
// Whether every read of the set `uri` shows the same, whether or not its session proved the
// operator: so on a set that hides what goods cost from nobody, and for an operator who may not
// see it either way. A session lent to read it then proves the operator only with its first
// call of the functions, and saves the exchange. Until told, reads are taken to differ.
void setReadsAlike(const QString& uri, bool alike);
// Whether the program writes the set of `c` through its functions: a server set the program
// logged in to with them. A file set, and a server set whose functions are yet to be
// installed or that nobody logged in to (a tool, a test), keep writing with the program's SQL.
bool throughFunctions(const Connection& c);
// After user `userId` changed the password: where the program works on the set `uri` as that
// user, its sessions prove the new `key` from now on.
void renew(const QString& uri, int userId, const QByteArray& key);
// Runs `calls` of the set's functions in one exchange, after the proof where the session of `c`
// has not yet given it and the keeping of the write's key where its transaction has not yet
// kept it (Connection::takeWriteKeyCall), and returns their answers; `send` sends them (by default queryAll; a
// transaction's commitAfter sends the commit with them). A session whose operator went with a
// transaction undone is told as a conflict, so that the work runs again and proves it anew.
// A commit sent with the calls that was found kept after their answers were lost answers none:
// the list is empty. Throws DbError.
using Send = std::function<QList<Recordset>(const QList<Connection::Statement>&)>;
QList<Recordset> callAll(Connection& c, const QList<Connection::Statement>& calls, const Send& send = {});

} // namespace OperatorProof

} // namespace db
