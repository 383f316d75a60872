#include "tests/support/ClosingHost.h"

#include "tests/support/LoopbackListener.h"

#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>

namespace testing_support {

ClosingHost::ClosingHost()
{
    m_listening = loopbackListener(64, m_port);
    if (::pipe(m_wake) != 0)
        throw std::runtime_error("no pipe");
    m_thread = std::thread([this] { serve(); });
}

ClosingHost::~ClosingHost()
{
    if (::write(m_wake[1], "x", 1) != 1)
        std::terminate();
    m_thread.join();
    ::close(m_listening);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void ClosingHost::serve()
{
    for (;;) {
        pollfd ready[2] = {{m_listening, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 || ready[1].revents != 0)
            return;
        const int taken = ::accept(m_listening, nullptr, nullptr);
        if (taken < 0)
            continue;
        ++m_taken;
        ::close(taken);
    }
}

} // namespace testing_support
