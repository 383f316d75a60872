/*
 * Counts nested uses of one borrowed connection: the first acquire borrows it, inner ones only
 * raise the depth, and the last release lets it go.
 */
#include "platform/db/ConnectionHolder.h"

#include "platform/db/server/SharedConnections.h"

namespace db {

bool ConnectionHolder::acquire(const QString& filePath, QString* error)
{
    if (m_connection) {
        // The connection already held serves, whatever `filePath` says.
        ++m_depth;
        return true;
    }
    m_connection = SharedConnections::borrow(filePath, error);
    if (!m_connection)
        return false;
    m_depth = 1;
    return true;
}

void ConnectionHolder::release()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        m_connection.reset();
}

} // namespace db
