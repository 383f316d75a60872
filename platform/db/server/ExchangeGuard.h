#pragma once

#include <QString>

#include <atomic>

namespace db {

// Keeps a server connection to one exchange at a time. While a thread waits for the server's
// answer, or for the connection to open again, the window thread goes on with its timers and
// queued events (a waiting window shows after a moment), and other threads run: work that
// reached the same connection then would send its request into the middle of the exchange, read
// the answers meant for it, or open the connection again under it. Such work is refused with a
// DbError before it sends or changes anything, and the exchange under way goes on as if nothing
// had happened.
class ExchangeGuard {
public:
    // The connection waits for its server while one lives.
    class Waiting {
    public:
        explicit Waiting(ExchangeGuard& guard);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        ExchangeGuard& m_guard;
    };

    // Throws DbError while the connection waits for its server.
    void refuseNested() const;
    // What the work refused is told.
    static QString refusalText();

private:
    std::atomic_int m_waits{0};
};

} // namespace db
