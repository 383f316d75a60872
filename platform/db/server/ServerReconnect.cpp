#include "platform/db/server/ServerReconnect.h"

#include "platform/db/WatchedWait.h"
#include "platform/db/server/ExchangeGuard.h"

#include <libpq-fe.h>

#include <chrono>
#include <poll.h>

namespace db::ServerReconnect {

bool within(PGconn* conn, int seconds, bool& stopped, ExchangeGuard& guard)
{
    const ExchangeGuard::Waiting waiting(guard);
    stopped = false;
    WatchedWait watched;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    if (PQresetStart(conn) != 1)
        return false;
    // As after PQconnectStart: the socket is first waited on for writing.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        // libpq may move to another socket (another address of the host) between two steps.
        const WatchedWait::End end =
            watched.forSocket(PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), int(left));
        if (end != WatchedWait::End::Ready) {
            stopped = end == WatchedWait::End::Stopped;
            return false;
        }
        status = PQresetPoll(conn);
    }
    return true;
}

} // namespace db::ServerReconnect
