#include "platform/db/server/SharedConnections.h"

#include "platform/db/SetName.h"
#include "platform/db/server/OperatorProof.h"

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

// The connections kept apart for each set that no thread works on now; guarded by apartGuard().
QHash<QString, QList<ConnectionPtr>>& keptApart()
{
    static QHash<QString, QList<ConnectionPtr>> kept;
    return kept;
}

QMutex& apartGuard()
{
    static QMutex guard;
    return guard;
}

// Counts closeAll(): a connection lent before is not kept again when its work ends.
int& apartGeneration()
{
    static int generation = 0;
    return generation;
}

// How many idle connections apart a set keeps: one for the reports' background reads and one
// for the lists looked up while keys are typed, which may run at once.
constexpr qsizetype kApartKept = 2;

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
    OperatorProof::proveIfDue(*connection);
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

ConnectionPtr borrowApart(const QString& setName, QString* error)
{
    if (!SetName::isServer(setName))
        return Connection::open(setName, error, Connection::OpenMode::ExistingFile);
    ConnectionPtr connection;
    int generation = 0;
    {
        const QMutexLocker locked(&apartGuard());
        generation = apartGeneration();
        QList<ConnectionPtr>& idle = keptApart()[setName];
        while (!connection && !idle.isEmpty()) {
            connection = idle.takeLast();
            if (connection->closed())
                connection.reset();
        }
    }
    // Opened outside the lock: the others' work need not wait for this server to answer.
    if (!connection)
        connection = Connection::open(setName, error, Connection::OpenMode::ExistingFile);
    if (!connection)
        return nullptr;
    OperatorProof::proveIfDue(*connection);
    // Lent again only once its work has been ended here; kept where fewer are idle.
    return ConnectionPtr(connection.get(), [connection, setName, generation](Connection* c) {
        endWork(*c);
        const QMutexLocker locked(&apartGuard());
        if (generation != apartGeneration())
            return;
        if (QList<ConnectionPtr>& idle = keptApart()[setName]; idle.size() < kApartKept)
            idle.append(connection);
    });
}

void closeAll()
{
    keptHere().clear();
    const QMutexLocker locked(&apartGuard());
    keptApart().clear();
    ++apartGeneration();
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
