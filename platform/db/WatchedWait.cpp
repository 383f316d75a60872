/*
 * Waits on a socket in short poll() slices, so that a watcher can be asked between them whether to
 * go on. The watcher comes from the thread's innermost Bound, or else from the process-wide
 * factory given to watchWith().
 */
#include "platform/db/WatchedWait.h"

#include <chrono>
#include <mutex>
#include <poll.h>
#include <utility>

namespace db {

namespace {

// Waits shorter than this are nobody's concern; longer ones are looked at this often.
constexpr int kSliceMs = 50;

std::mutex watchersMutex;
WatchedWait::Watchers watchers;
thread_local const WatchedWait::Bound* boundOfThisThread = nullptr;

class BoundWatcher : public WatchedWait::Watcher {
public:
    explicit BoundWatcher(const WatchedWait::Bound& bound) : m_bound(bound) {}
    bool stillWanted() override { return m_bound.stillWanted(); }

private:
    // Held by reference: the Bound must outlive the WatchedWait that keeps this watcher.
    const WatchedWait::Bound& m_bound;
};

std::unique_ptr<WatchedWait::Watcher> watcherOfThisThread()
{
    if (boundOfThisThread)
        return std::make_unique<BoundWatcher>(*boundOfThisThread);
    WatchedWait::Watchers make;
    {
        // The factory is copied under the lock but called after its release, so it may run long or
        // call watchWith() itself without a deadlock.
        const std::lock_guard<std::mutex> lock(watchersMutex);
        make = watchers;
    }
    return make ? make() : nullptr;
}

} // namespace

void WatchedWait::watchWith(Watchers made)
{
    const std::lock_guard<std::mutex> lock(watchersMutex);
    watchers = std::move(made);
}

// Bounds nest: the new one hides the outer until its destructor puts that back, so they must end
// in reverse order on the thread that made them.
WatchedWait::Bound::Bound(const std::atomic_bool& stop, std::chrono::steady_clock::time_point until)
    : m_stop(stop), m_until(until), m_outer(std::exchange(boundOfThisThread, this))
{
}

WatchedWait::Bound::~Bound()
{
    boundOfThisThread = m_outer;
}

bool WatchedWait::Bound::stillWanted() const
{
    return !m_stop && std::chrono::steady_clock::now() < m_until;
}

WatchedWait::WatchedWait() = default;
WatchedWait::~WatchedWait() = default;

WatchedWait::End WatchedWait::forSocket(int socket, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m_stopped)
            return End::Stopped;
        // A connection without a socket has nothing to wait for: the caller's next step fails.
        if (socket < 0)
            return End::Ready;
        int slice = kSliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return End::TimeUp;
            // The last slice is cut to the time left: a timeout of 120 ms is polled as about 50,
            // 50 and 20.
            slice = int(std::min<long long>(left, slice));
        }
        pollfd ready{socket, events, 0};
        // A failed poll (a closed socket, say) is left to the caller's next read to tell.
        if (::poll(&ready, 1, slice) != 0)
            return End::Ready;
        // Reached once a slice has passed without an answer, so quick waits make no watcher. It is
        // looked for once per object, even when none is found.
        if (!std::exchange(m_watched, true))
            m_watcher = watcherOfThisThread();
        if (m_watcher && !m_watcher->stillWanted())
            m_stopped = true;
    }
}

} // namespace db
