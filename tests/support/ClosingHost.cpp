/*
 * Listens on a loopback port and serves its clients one at a time on a thread of its own, playing
 * the first steps of a database server before it closes each connection. The thread sleeps in poll
 * on the listening socket and on a pipe; the destructor writes to the pipe to end the loop, and
 * closes the descriptors only after the thread has joined.
 */
#include "tests/support/ClosingHost.h"

#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace testing_support {

namespace {

// The requests for an encrypted connection (TLS, GSSAPI) a client may open with.
constexpr std::uint32_t kEncryptionRequests[] = {80877103, 80877104};

// Reads one message of the client's opening: its length, then the rest. False when the client
// said nothing for a while or went away.
bool readOpening(int socket, std::string& message)
{
    message.clear();
    std::size_t length = 4;
    while (message.size() < length) {
        pollfd ready{socket, POLLIN, 0};
        char part[512];
        if (::poll(&ready, 1, 2000) <= 0)
            return false;
        // Never reads past the current message, so the client's next one stays in the socket.
        const ssize_t got = ::recv(socket, part, std::min(sizeof part, length - message.size()), 0);
        if (got <= 0)
            return false;
        message.append(part, std::size_t(got));
        if (message.size() == 4) {
            std::uint32_t total = 0;
            std::memcpy(&total, message.data(), 4);
            // The length counts its own four bytes: an encryption request says 8, so four more are
            // read. A length under 4 ends the message at once.
            length = std::max<std::size_t>(ntohl(total), 4);
        }
    }
    return true;
}

bool encryptionRequest(const std::string& message)
{
    if (message.size() != 8)
        return false;
    std::uint32_t code = 0;
    std::memcpy(&code, message.data() + 4, 4);
    return ntohl(code) == kEncryptionRequests[0] || ntohl(code) == kEncryptionRequests[1];
}

// A server's error message: severity FATAL, class 08 (connection), and its text.
std::string errorMessage(const std::string& text)
{
    std::string fields;
    for (const auto& [code, value] : {std::pair{'S', std::string("FATAL")}, {'V', std::string("FATAL")}, {'C', std::string("08006")}, {'M', text}})
        fields += code + value + '\0';
    fields += '\0';
    // The length covers itself and the fields but not the leading 'E': the text sent by talk, 45
    // characters, makes 69 bytes of fields and a length of 73.
    const std::uint32_t length = htonl(std::uint32_t(fields.size() + 4));
    return 'E' + std::string(reinterpret_cast<const char*>(&length), 4) + fields;
}

} // namespace

ClosingHost::ClosingHost(Manner manner) : m_manner(manner)
{
    m_listening = loopbackListener(64, m_port);
    if (::pipe(m_wake) != 0)
        throw std::runtime_error("no pipe");
    m_thread = std::thread([this] { serve(); });
}

ClosingHost::~ClosingHost()
{
    // Without the wake-up byte the join would wait for ever.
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
        // Counted before the talk, so a client that sees the hang-up is already in the count.
        ++m_taken;
        talk(taken);
        ::close(taken);
    }
}

void ClosingHost::talk(int taken) const
{
    std::string message;
    if (m_manner == Manner::AtOnce || !readOpening(taken, message) || m_manner == Manner::AfterFirstWords)
        return;
    // A client may ask for one kind of encryption after the other; each is refused with a bare N
    // until the log-in itself arrives.
    while (encryptionRequest(message)) {
        if (::send(taken, "N", 1, MSG_NOSIGNAL) != 1 || !readOpening(taken, message))
            return;
    }
    const std::string why = errorMessage("the server behind this port cannot be reached");
    ::send(taken, why.data(), why.size(), MSG_NOSIGNAL);
}

} // namespace testing_support
