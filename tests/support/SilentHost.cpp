#include "tests/support/SilentHost.h"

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
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listening < 0 || ::bind(m_listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listening, 0) != 0
        || ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no silent port on 127.0.0.1");
    m_port = ntohs(address.sin_port);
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
