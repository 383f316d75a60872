#include "platform/db/server/SharedConnections.h"

#include "platform/db/SetName.h"

#include <QHash>
#include <QMutex>

namespace db::SharedConnections {

namespace {

struct Kept {
    ConnectionPtr connection;
    // Alive while anyone borrows the connection.
    std::weak_ptr<Connection> lease;
};

using KeptMap = QHash<QString, Kept>;

KeptMap& keptHere()
{
    thread_local KeptMap kept;
    return kept;
}

// A connection kept apart, and whether some thread works on it now.
struct Apart {
    ConnectionPtr connection;
    bool busy = false;
};

// The connections kept apart, by purpose and set; guarded by apartGuard().
QHash<QString, Apart>& keptApart()
{
    static QHash<QString, Apart> kept;
    return kept;
}

QMutex& apartGuard()
{
    static QMutex guard;
    return guard;
}

// What closing the connection did at the end of a piece of work: a transaction left open is undone.
void endWork(Connection& connection)
{
    while (connection.transactionDepth() > 0) {
        try {
            connection.rollback();
        } catch (...) {
            // A lost connection has ended the transaction already.
        }
    }
}

ConnectionPtr leased(Kept& kept)
{
    if (ConnectionPtr lease = kept.lease.lock())
        return lease;
    const ConnectionPtr connection = kept.connection;
    ConnectionPtr lease(connection.get(), [connection](Connection* c) { endWork(*c); });
    kept.lease = lease;
    return lease;
}

} // namespace

ConnectionPtr borrow(const QString& setName, QString* error, const QString& requiredTable)
{
    KeptMap& kept = keptHere();
    if (const auto it = kept.find(setName); it != kept.end()) {
        // Inside someone's work the connection is theirs as it stands, lost or not.
        if (ConnectionPtr lease = it->lease.lock())
            return lease;
        if (!it->connection->closed())
            return leased(*it);
        kept.erase(it);
    }
    const ConnectionPtr opened = Connection::open(setName, error, Connection::OpenMode::ExistingFile, requiredTable);
    if (!opened)
        return nullptr;
    return leased(kept.insert(setName, Kept{opened, {}}).value());
}

ConnectionPtr borrowApart(const QString& purpose, const QString& setName, QString* error)
{
    if (!SetName::isServer(setName))
        return Connection::open(setName, error, Connection::OpenMode::ExistingFile);
    const QString key = purpose + QLatin1Char('\n') + setName;
    ConnectionPtr connection;
    {
        const QMutexLocker locked(&apartGuard());
        const auto it = keptApart().find(key);
        // Another thread works on the kept one: this work gets one of its own, closed at its end.
        if (it != keptApart().end() && it->busy)
            return Connection::open(setName, error, Connection::OpenMode::ExistingFile);
        if (it != keptApart().end() && !it->connection->closed()) {
            it->busy = true;
            connection = it->connection;
        }
    }
    // Opened outside the lock: the others' work need not wait for this server to answer.
    if (!connection) {
        connection = Connection::open(setName, error, Connection::OpenMode::ExistingFile);
        if (!connection)
            return nullptr;
        const QMutexLocker locked(&apartGuard());
        keptApart().insert(key, Apart{connection, true});
    }
    // Lent again only once its work has been ended here.
    return ConnectionPtr(connection.get(), [connection, key](Connection* c) {
        endWork(*c);
        const QMutexLocker locked(&apartGuard());
        if (const auto it = keptApart().find(key); it != keptApart().end() && it->connection == connection)
            it->busy = false;
    });
}

void closeAll()
{
    keptHere().clear();
    const QMutexLocker locked(&apartGuard());
    keptApart().clear();
}

void keepOnly(const QString& setName)
{
    keptHere().removeIf([&](const auto& kept) { return kept.key() != setName; });
}

ConnectionPtr handOver(const QString& setName)
{
    KeptMap& kept = keptHere();
    const auto it = kept.find(setName);
    if (it == kept.end() || !it->lease.expired())
        return nullptr;
    ConnectionPtr connection = it->connection;
    kept.erase(it);
    return connection;
}

void adopt(const QString& setName, ConnectionPtr connection)
{
    if (connection)
        keptHere().insert(setName, Kept{std::move(connection), {}});
}

int kept()
{
    return int(keptHere().size());
}

} // namespace db::SharedConnections
