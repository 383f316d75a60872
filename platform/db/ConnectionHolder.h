#pragma once

#include "platform/db/Connection.h"

namespace db {

// The one connection of a module, borrowed by the first caller and shared by the routines it
// calls. Every successful acquire() is matched by a release(); only the outermost release
// gives the connection back (it stays open for the next piece of work, SharedConnections), so
// an inner routine never ends its caller's transaction. A failed
// open caches nothing: the next acquire tries afresh.
class ConnectionHolder {
public:
    bool acquire(const QString& filePath, QString* error = nullptr);
    void release();
    Connection* get() const { return m_connection.get(); }
    Connection& operator*() const { return *m_connection; }
    Connection* operator->() const { return m_connection.get(); }
    int depth() const { return m_depth; }
    bool isOpen() const { return m_connection != nullptr; }

private:
    ConnectionPtr m_connection;
    int m_depth = 0;
};

// Acquires a holder for one scope.
class ConnectionScope {
public:
    ConnectionScope(ConnectionHolder& holder, const QString& filePath, QString* error = nullptr)
        : m_holder(holder), m_ok(holder.acquire(filePath, error)) {}
    ~ConnectionScope() { if (m_ok) m_holder.release(); }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;
    bool ok() const { return m_ok; }
    Connection& connection() const { return *m_holder; }

private:
    ConnectionHolder& m_holder;
    bool m_ok;
};

} // namespace db
