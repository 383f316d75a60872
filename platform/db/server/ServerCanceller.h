#pragma once

#include <memory>
#include <mutex>

struct pg_conn;
struct pg_cancel;

namespace db {

// Asks the server to stop the statement one connection's session runs now, from any thread.
// The request names the session's server process and its key; a connection opened again
// (PQreset) has a new process, and renew() makes the requests name that one.
class ServerCanceller {
public:
    explicit ServerCanceller(pg_conn* conn);
    ServerCanceller(const ServerCanceller&) = delete;
    ServerCanceller& operator=(const ServerCanceller&) = delete;

    void renew(pg_conn* conn);
    // Stops nothing once the session has ended.
    void cancel() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<pg_cancel> m_cancel;
};

} // namespace db
