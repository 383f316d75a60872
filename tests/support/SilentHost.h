#pragma once

#include <vector>

namespace testing_support {

// A port of 127.0.0.1 where a connection attempt is never answered, as at a server whose
// machine is dead or whose network drops every packet: no refusal, no reset. It listens with
// a queue of one that is kept full and never taken from, so the system drops every further
// SYN. Unlike an address that is routed nowhere, it needs no network of the test's own.
class SilentHost {
public:
    SilentHost();
    ~SilentHost();
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    int port() const { return m_port; }

private:
    int m_listening = -1;
    std::vector<int> m_waiting;   // the attempts that fill the queue
    int m_port = 0;
};

} // namespace testing_support
