#pragma once

#include <chrono>
#include <list>

namespace db {

// Gives up on a wait for the server that outlasts its limit: a peer that keeps the connection
// open but says nothing (a stopped relay, a hung machine whose system still answers) would
// otherwise be waited for without end. When the limit passes, the connection's socket is shut,
// so the wait ends as it would for a cut connection. One thread watches every limit of the
// process.
class WaitLimit {
public:
    WaitLimit(int socket, int seconds);
    ~WaitLimit();
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;

    // Whether the limit has passed, and the socket been shut.
    bool passed() const;

    using Clock = std::chrono::steady_clock;
    struct Entry {
        int socket;
        Clock::time_point until;
        bool passed = false;
    };

private:
    std::list<Entry>::iterator m_entry;
};

} // namespace db
