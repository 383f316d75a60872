#include "platform/db/server/SharedConnections.h"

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

// The connections kept apart, by purpose and set; guarded by apartGuard().
KeptMap& keptApart()
{
    static KeptMap kept;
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

ConnectionPtr borrowFrom(KeptMap& kept, const QString& key, const QString& setName, QString* error,
                         const QString& requiredTable)
{
    if (const auto it = kept.find(key); it != kept.end()) {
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
    return leased(kept.insert(key, Kept{opened, {}}).value());
}

} // namespace

ConnectionPtr borrow(const QString& setName, QString* error, const QString& requiredTable)
{
    return borrowFrom(keptHere(), setName, setName, error, requiredTable);
}

ConnectionPtr borrowApart(const QString& purpose, const QString& setName, QString* error)
{
    const QMutexLocker locked(&apartGuard());
    return borrowFrom(keptApart(), purpose + QLatin1Char('\n') + setName, setName, error, QString());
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

int kept()
{
    return int(keptHere().size());
}

} // namespace db::SharedConnections
