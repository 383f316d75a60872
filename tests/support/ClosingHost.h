#pragma once

#include <atomic>
#include <thread>

namespace testing_support {

// A port of 127.0.0.1 that takes every connection and hangs up on it at once, before a word is
// said: a dead server behind a proxy, or a port half set up. It counts the connections it took.
class ClosingHost {
public:
    ClosingHost();
    ~ClosingHost();
    ClosingHost(const ClosingHost&) = delete;
    ClosingHost& operator=(const ClosingHost&) = delete;

    int port() const { return m_port; }
    long taken() const { return m_taken; }

private:
    void serve();

    int m_listening = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<long> m_taken{0};
    std::thread m_thread;
};

} // namespace testing_support
