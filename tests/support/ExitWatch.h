#pragma once

#include <QStringList>
#include <sys/types.h>

namespace testing_support {

// Runs a command once the test's process has ended, however it ends: an abort, a crash, or a
// kill at the test's time limit, when no destructor runs. A process of its own, in a session
// of its own, waits for the end; while the test goes on as it should, the object is let go and
// the command is not run.
class ExitWatch {
public:
    explicit ExitWatch(const QStringList& command);
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

private:
    pid_t m_watcher = -1;
    int m_alive = -1;   // the write end of the pipe the watcher reads: closed by the end of the process
};

} // namespace testing_support
