#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace ui {

// Work run off the window's thread on one of the threads the program keeps for the purpose,
// not on a thread of its own. A kept thread keeps its heap: the memory one run of a report
// frees serves the next, where a new thread each time may be handed a fresh heap and the
// program would grow by a whole run's memory.
class BackgroundWork : public QObject {
    Q_OBJECT
public:
    explicit BackgroundWork(std::function<void()> work);
    ~BackgroundWork() override;   // waits for the work to end

    void start();
    // The work has ended; `finished` follows.
    bool isFinished() const;
    // Returns once the work has ended, rethrowing what it threw; at once when it was never
    // started.
    void wait();

Q_SIGNALS:
    // Sent from the worker's thread once the work has ended.
    void finished();

private:
    void waitForEnd();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ui
