#include "platform/ui/prompts/BackgroundWork.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ui {

namespace {

// Threads kept for the program's life. A thread counts as free again before the work it ran
// says it has ended, so work started once other work has ended runs on a thread already there.
class KeptThreads {
public:
    void start(std::function<void()> work, std::function<void()> ended)
    {
        std::unique_lock lock(m_mutex);
        m_queue.push_back(Task{std::move(work), std::move(ended)});
        if (int(m_queue.size()) <= m_free) {
            lock.unlock();
            m_wake.notify_one();
            return;
        }
        std::thread([this] { serve(); }).detach();
    }

private:
    struct Task {
        std::function<void()> work;
        std::function<void()> ended;
    };

    void serve()
    {
        std::unique_lock lock(m_mutex);
        bool counted = false;   // among the free threads
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            if (counted)
                --m_free;
            lock.unlock();
            task.work();
            lock.lock();
            ++m_free;
            counted = true;
            lock.unlock();
            task.ended();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    int m_free = 0;
};

// Never destroyed: its threads wait for work until the program ends. A process forked from
// this one has none of them and keeps threads of its own.
KeptThreads& keptThreads()
{
    static std::mutex guard;
    static KeptThreads* threads = nullptr;
    static pid_t owner = 0;
    const std::lock_guard lock(guard);
    if (!threads || owner != ::getpid()) {
        threads = new KeptThreads;
        owner = ::getpid();
    }
    return *threads;
}

} // namespace

struct BackgroundWork::State {
    std::function<void()> work;
    std::exception_ptr failure;
    std::atomic_bool workDone{false};   // the work has returned; `finished` may not be sent yet
    std::mutex mutex;
    std::condition_variable ended;
    bool started = false;
    bool finished = false;   // `finished` was sent: the worker is done with this object
};

BackgroundWork::BackgroundWork(std::function<void()> work) : m_state(std::make_unique<State>())
{
    m_state->work = std::move(work);
}

BackgroundWork::~BackgroundWork()
{
    waitForEnd();
}

void BackgroundWork::start()
{
    m_state->started = true;
    // This object waits for the work to end before it goes.
    keptThreads().start(
        [this] {
            try {
                m_state->work();
            } catch (...) {
                m_state->failure = std::current_exception();
            }
            m_state->workDone = true;
        },
        [this] {
            Q_EMIT finished();
            const std::lock_guard lock(m_state->mutex);
            m_state->finished = true;
            m_state->ended.notify_all();
        });
}

bool BackgroundWork::isFinished() const
{
    return m_state->workDone;
}

void BackgroundWork::wait()
{
    waitForEnd();
    if (m_state->failure)
        std::rethrow_exception(std::exchange(m_state->failure, nullptr));
}

void BackgroundWork::waitForEnd()
{
    if (!m_state->started)
        return;
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->finished; });
}

} // namespace ui
