#pragma once

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/server/ServerLocks.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace db {

// A claim on a set kept on a server: the server's advisory locks, held by one connection of the
// program (apart from the connections that work in the set) that the server closes, letting go
// of them, when the program ends however it ends. Its application name says who holds them,
// "Pelvan:<operator id>@<computer>", so that a refusal can name them.
//
// The server also lets go of them when that connection is lost while the program runs on: the
// server restarted, or an administrator ended the session. They are then taken again as soon as
// the server answers, within about a second, and in any case before the program's next write.
// When they cannot be (another program holds the set alone now), the claims of before are lost
// for good, and every write of the program to the set is refused until it logs in again. The
// mark the set carried when the program claimed it (SetMark) is checked by every write, so a
// set replaced while the claims were down refuses the program's writes as well.
class ServerClaim final : public AccountSetLock {
public:
    // `proof`, where given, is the log-in to the set's functions that goes with the claim in place
    // of the one kept for the set (OperatorProof): a log-in claims beside its own proof.
    static std::unique_ptr<AccountSetLock> take(const QString& uri, Kind kind, QString* error,
                                                const std::optional<Connection::Statement>& proof = {});
    // Opens this program's connection for its claims on the set `uri` ahead of its first claim,
    // kept while the answer is: a log-in opens it beside its check, and claims with the check's
    // log-in. Null where it does not open; the claim then tells why.
    static std::shared_ptr<const void> openAhead(const QString& uri);
    // The server's process for this program's claims on `uri`, whose connection openAhead() or a
    // claim opened; 0 where none is open. A log-in reads that session's challenge on its check's
    // connection, so that the claim goes with its operator's proof in its first exchange.
    static qint64 sessionOf(const QString& uri);
    ~ServerClaim() override;

    Standing renew(QString* why) override;
    Standing renewBeforeWork(QString* why) override;
    void nameHolder(int operatorId) const override;
    void markRewritten(Connection& set) const override;

    // For a write transaction on the set `uri` as it opens, or the first exchange of work begun
    // after renewBeforeWork(): takes this program's claims on the
    // set again where their connection was lost, and gives the statement that checks the set's
    // mark within the transaction; empty where this program holds no claim on the set. Throws
    // DbError (SessionLost) when the claims are lost.
    static QByteArray beforeWrite(const QString& uri);
    // How the writes to the set `uri` take the writers' turn: the way this program's claims on
    // it are taken, through the set's functions where it can; by the server's own lock
    // functions where it holds none.
    static ServerLocks::Way turnWay(const QString& uri);

private:
    class Claims;
    // How the claims stand, as `loss` (the claims' lossSince) tells.
    Standing standing(QString* why, const std::function<QString()>& loss) const;
    ServerClaim(std::shared_ptr<Claims> claims, Kind kind, int epoch);

    std::shared_ptr<Claims> m_claims;
    Kind m_kind;
    int m_epoch;   // the claims' epoch it was taken in
};

} // namespace db
