#pragma once

#include <QByteArray>
#include <QList>
#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// fork(), with a child that ends when the test's process does, however it ends, even a child
// stopped with SIGSTOP: it is killed rather than left behind holding the set, or the output
// the test runner reads to the end.
inline pid_t forkEndingWithTest()
{
    const pid_t test = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended before the child asked.
        if (::getppid() != test)
            ::_exit(0);
    }
    return child;
}

// A second program working beside the test: `work` runs in a child process until the test
// kills it, and reports through say() a line at a time. The child touches no widget.
class OtherProgram {
public:
    using Say = std::function<void(const QByteArray&)>;

    explicit OtherProgram(const std::function<void(const Say&)>& work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = forkEndingWithTest();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            work([out](const QByteArray& line) {
                const QByteArray text = line + '\n';
                if (::write(out, text.constData(), size_t(text.size())) < 0)
                    ::_exit(2);
            });
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        m_in = fds[0];
    }
    ~OtherProgram()
    {
        kill();
        if (m_in >= 0)
            ::close(m_in);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The next line the child said; empty once it has ended.
    QByteArray next()
    {
        QByteArray line;
        char c = 0;
        while (m_in >= 0 && ::read(m_in, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    // Ends the child the hard way, as a crash or a power cut of that program would.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    // Stops the child where it stands, as a debugger or a hung machine would, and lets it go on.
    void stop() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }
    // Every line not yet read, once the child has ended.
    QList<QByteArray> rest()
    {
        kill();
        QList<QByteArray> lines;
        for (QByteArray line = next(); !line.isEmpty(); line = next())
            lines << line;
        return lines;
    }

private:
    void signal(int which)
    {
        if (m_pid > 0)
            ::kill(m_pid, which);
    }

    pid_t m_pid = -1;
    int m_in = -1;
};

} // namespace testing_support
