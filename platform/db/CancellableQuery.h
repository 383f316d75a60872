#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

namespace db {

class Connection;

// Work on a connection of its own to a set, opened for it and closed as soon as it ends, so
// that nothing its session took (a lock, a setting) outlives it and the program's other
// connections never wait for it. Another thread may cancel it meanwhile.
class CancellableQuery {
public:
    explicit CancellableQuery(QString setName) : m_setName(std::move(setName)) {}
    CancellableQuery(const CancellableQuery&) = delete;
    CancellableQuery& operator=(const CancellableQuery&) = delete;

    // Runs `work`; false when cancel() stopped it, whatever it failed with then. Throws DbError
    // when the set cannot be opened (its message says why) or the work fails otherwise.
    bool run(const std::function<void(Connection&)>& work);
    // The same on `connection`, a connection to the set opened by the caller, who may keep it
    // for later work.
    bool run(Connection& connection, const std::function<void(Connection&)>& work);
    // From any thread, as often as wanted: stops the statement the work runs now, and the work
    // as soon as it comes back. A request that falls between two statements stops only the
    // work's end; asking again stops the next.
    void cancel();

private:
    QString m_setName;
    std::mutex m_mutex;              // guards m_stop against the connection's closing
    std::function<void()> m_stop;    // the open connection's canceller
    std::atomic_bool m_cancelled{false};
};

} // namespace db
