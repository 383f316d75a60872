#include "platform/db/server/ServerCanceller.h"

#include <libpq-fe.h>

namespace db {

ServerCanceller::ServerCanceller(PGconn* conn)
{
    renew(conn);
}

void ServerCanceller::renew(PGconn* conn)
{
    std::shared_ptr<PGcancel> fresh(PQgetCancel(conn), PQfreeCancel);
    const std::lock_guard lock(m_mutex);
    m_cancel = std::move(fresh);
}

void ServerCanceller::cancel() const
{
    std::shared_ptr<PGcancel> current;
    {
        const std::lock_guard lock(m_mutex);
        current = m_cancel;
    }
    // Sent outside the lock: it connects to the server, which may take a while.
    char why[256];
    if (current)
        PQcancel(current.get(), why, int(sizeof why));
}

} // namespace db
