#include "tests/support/ExitWatch.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

ExitWatch::ExitWatch(const QStringList& command)
{
    // The shell reads until the pipe ends, which it does once no process holds its write end.
    std::vector<std::string> words{"/bin/sh", "-c", "read -r _; exec \"$@\"", "sh"};
    for (const QString& word : command)
        words.push_back(QFile::encodeName(word).toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the exit watch");
    m_watcher = ::fork();
    if (m_watcher == 0) {
        // Only what is safe between fork and exec in a process with threads.
        ::setsid();
        ::dup2(fds[0], STDIN_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // Nothing else of the test's stays open in the watcher: not its output, which the
        // test runner reads to the end, nor another watch's pipe.
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    m_alive = fds[1];
    if (m_watcher < 0) {
        ::close(m_alive);
        throw std::runtime_error("cannot start the exit watch");
    }
}

ExitWatch::~ExitWatch()
{
    ::kill(m_watcher, SIGKILL);
    ::waitpid(m_watcher, nullptr, 0);
    ::close(m_alive);
}

} // namespace testing_support
