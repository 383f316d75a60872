#include "platform/db/server/WaitLimit.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

namespace db {

namespace {

// The limits under way, by the socket they watch. Never destroyed: the watching thread may
// outlive every static of the program.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<WaitLimit::Entry> limits;
    bool watching = false;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            auto first = limits.end();
            for (auto it = limits.begin(); it != limits.end(); ++it)
                if (!it->passed && (first == limits.end() || it->until < first->until))
                    first = it;
            if (first == limits.end()) {
                changed.wait(lock);
                continue;
            }
            if (WaitLimit::Clock::now() < first->until) {
                // A copy: the limit may end, and its entry go, while this thread waits.
                const WaitLimit::Clock::time_point until = first->until;
                changed.wait_until(lock, until);
                continue;
            }
            ::shutdown(first->socket, SHUT_RDWR);
            first->passed = true;
        }
    }

    void ensureWatching()
    {
        if (watching)
            return;
        watching = true;
        std::thread([this] { run(); }).detach();
    }
};

Watch* current = nullptr;

Watch& watch()
{
    static std::once_flag made;
    std::call_once(made, [] {
        current = new Watch;
        // A fork copies no thread, and a condition that thread waited on is of no use in the
        // child: the child starts afresh, with a watch and a watching thread of its own.
        ::pthread_atfork([] { current->mutex.lock(); }, [] { current->mutex.unlock(); }, [] { current = new Watch; });
    });
    return *current;
}

} // namespace

WaitLimit::WaitLimit(int socket, int seconds)
{
    Watch& w = watch();
    const std::lock_guard<std::mutex> lock(w.mutex);
    w.ensureWatching();
    w.limits.push_front({socket, Clock::now() + std::chrono::seconds(seconds)});
    m_entry = w.limits.begin();
    w.changed.notify_one();
}

bool WaitLimit::passed() const
{
    Watch& w = watch();
    const std::lock_guard<std::mutex> lock(w.mutex);
    return m_entry->passed;
}

WaitLimit::~WaitLimit()
{
    Watch& w = watch();
    const std::lock_guard<std::mutex> lock(w.mutex);
    w.limits.erase(m_entry);
}

} // namespace db
