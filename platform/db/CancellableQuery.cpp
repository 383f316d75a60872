/*
 * Runs work on a connection whose canceller other threads can reach meanwhile, and returns false
 * once a cancel has been asked for.
 */
#include "platform/db/CancellableQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QScopeGuard>

namespace db {

bool CancellableQuery::run(const std::function<void(Connection&)>& work)
{
    QString error;
    const ConnectionPtr connection = Connection::open(m_setName, &error);
    if (!connection)
        throw DbError(error);
    return run(*connection, work);
}

bool CancellableQuery::run(Connection& connection, const std::function<void(Connection&)>& work)
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = connection.canceller();
    }
    // Nobody may reach the connection through its canceller once it closes.
    const auto forget = qScopeGuard([this] {
        const std::lock_guard lock(m_mutex);
        m_stop = nullptr;
    });
    // Checked after the canceller is stored, while cancel() sets the flag first, so one side sees
    // the other. Nothing clears it: later runs end here too.
    if (m_cancelled)
        return false;
    try {
        work(connection);
    } catch (const DbError&) {
        if (m_cancelled)
            return false;
        throw;
    }
    return !m_cancelled;
}

void CancellableQuery::cancel()
{
    m_cancelled = true;
    const std::lock_guard lock(m_mutex);
    // Called under the lock, so run() cannot drop the canceller midway.
    if (m_stop)
        m_stop();
}

} // namespace db
