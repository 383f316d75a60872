#pragma once

#include <atomic>
#include <thread>

namespace testing_support {

// A port of 127.0.0.1 that takes every connection and hangs up on it: a dead server behind a
// proxy, or a port half set up. It counts the connections it took.
class ClosingHost {
public:
    // When it hangs up: at once, before a word is said; once it has read the client's first
    // words (a plain relay that found nothing behind it); or as a connection pooler whose server
    // is gone, once it has turned down encryption and read the log-in, after a word of why.
    enum class Manner { AtOnce, AfterFirstWords, AfterTheLogIn };

    explicit ClosingHost(Manner manner = Manner::AtOnce);
    ~ClosingHost();
    ClosingHost(const ClosingHost&) = delete;
    ClosingHost& operator=(const ClosingHost&) = delete;

    int port() const { return m_port; }
    long taken() const { return m_taken; }

private:
    void serve();
    void talk(int taken) const;

    Manner m_manner;
    int m_listening = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<long> m_taken{0};
    std::thread m_thread;
};

} // namespace testing_support
