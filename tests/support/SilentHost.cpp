#include "tests/support/SilentHost.h"

#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {

SilentHost::SilentHost()
{
    m_listening = loopbackListener(0, m_port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(m_port));
    // A queue of "0" holds one connection made and one more half made; a third attempt is
    // dropped, as every later one is.
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        m_waiting.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

SilentHost::~SilentHost()
{
    for (const int fd : m_waiting)
        ::close(fd);
    ::close(m_listening);
}

} // namespace testing_support
