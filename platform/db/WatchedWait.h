#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace db {

// One wait of the program for a server (its answer, or a connection being made), which a person
// may be watching: on the thread that draws the windows the program shows, after a moment, that
// it waits, and lets the person stop the wait. The engines wait for the server through it.
class WatchedWait {
public:
    // What a watched thread shows while one of its waits lasts: made once the wait has lasted a
    // moment and asked now and then, until the wait ends, whether it is still wanted.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        // False once the person has asked to stop the wait.
        virtual bool stillWanted() = 0;
    };
    // Makes the watcher of a wait of the calling thread; null where nobody watches that thread.
    using Watchers = std::function<std::unique_ptr<Watcher>()>;
    // From now on, the process's waits are watched by what `watchers` makes.
    static void watchWith(Watchers watchers);

    // While it lasts, the waits of the thread that made it are watched by it instead: they end as
    // stopped once `stop` is set (from any thread) or `until` has passed. For work run off the
    // window's thread that a person may cancel, and that gives up after a time of its own.
    class Bound {
    public:
        Bound(const std::atomic_bool& stop, std::chrono::steady_clock::time_point until);
        ~Bound();
        Bound(const Bound&) = delete;
        Bound& operator=(const Bound&) = delete;

        bool stillWanted() const;
        // From now on only `stop` ends the waits: for work that may take long once it has begun.
        void lift() { m_until = std::chrono::steady_clock::time_point::max(); }

    private:
        const std::atomic_bool& m_stop;
        std::chrono::steady_clock::time_point m_until;
        const Bound* m_outer;
    };

    WatchedWait();
    ~WatchedWait();
    WatchedWait(const WatchedWait&) = delete;
    WatchedWait& operator=(const WatchedWait&) = delete;

    enum class End { Ready, TimeUp, Stopped };
    // Waits until `socket` is ready for `events` (as poll() takes them) or `timeoutMs` has passed
    // (never, when negative). Once stopped, every later wait ends at once.
    End forSocket(int socket, short events, int timeoutMs = -1);
    bool stopped() const { return m_stopped; }

private:
    std::unique_ptr<Watcher> m_watcher;
    bool m_watched = false;
    bool m_stopped = false;
};

} // namespace db
