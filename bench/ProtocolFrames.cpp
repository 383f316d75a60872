/*
 * Keeps the bytes that do not yet make a whole message. feed has nextLength measure each message,
 * hands it to the callback and drops what was read at the end; the side, m_started and m_oneBytes
 * decide which of three layouts comes next.
 */
#include "ProtocolFrames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>

namespace {

// The code in place of a protocol version that tells the program's untyped messages apart.
constexpr std::uint32_t kTlsRequest = 80877103, kGssRequest = 80877104, kProtocol3 = 3u << 16;

std::uint32_t wordAt(const char* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return ntohl(word);
}

} // namespace

bool ProtocolFrames::asksForEncryption(const char* body, std::size_t size)
{
    return size >= 4 && (wordAt(body) == kTlsRequest || wordAt(body) == kGssRequest);
}

std::size_t ProtocolFrames::nextLength(std::size_t at, char& type, std::size_t& bodyAt) const
{
    const std::size_t left = m_partial.size() - at;
    const char* here = m_partial.data() + at;
    type = 0;
    std::size_t length = 0;
    if (m_side == Side::Server && m_oneBytes > 0) {
        length = 1;
        bodyAt = at;
    } else if (m_side == Side::Program && !m_started) {
        length = left >= 4 ? std::max<std::size_t>(wordAt(here), 4) : 0;
        bodyAt = at + 4;
    } else {
        type = left >= 1 ? here[0] : 0;
        // The length counts its own four bytes but not the type byte: 5 makes a message of 6
        // bytes, one of them body. The floor of 4 keeps the body size from going below zero.
        length = left >= 5 ? 1 + std::max<std::size_t>(wordAt(here + 1), 4) : 0;
        bodyAt = at + 5;
    }
    return length > 0 && length <= left ? length : 0;
}

void ProtocolFrames::stop()
{
    m_stopped = true;
    m_partial.clear();
}

std::vector<std::size_t> ProtocolFrames::feed(const char* bytes, std::size_t size, const OnMessage& onMessage)
{
    std::vector<std::size_t> ends;
    if (m_stopped)
        return ends;
    const std::size_t before = m_partial.size();
    m_partial.insert(m_partial.end(), bytes, bytes + size);
    std::size_t at = 0;
    char type = 0;
    std::size_t bodyAt = 0;
    while (const std::size_t length = nextLength(at, type, bodyAt)) {
        const char* body = m_partial.data() + bodyAt;
        const std::size_t bodySize = at + length - bodyAt;
        // Only a protocol 3 start-up sets m_started; after a TLS or GSS request the next message
        // is still read as untyped.
        if (m_side == Side::Server && m_oneBytes > 0)
            --m_oneBytes;
        else if (m_side == Side::Program && !m_started)
            m_started = bodySize >= 4 && wordAt(body) == kProtocol3;
        onMessage(type, body, bodySize);
        at += length;
        // With 3 bytes kept from before, a first message of 10 ends at offset 7.
        ends.push_back(at - before);
        // The callback may have called stop, which empties m_partial; the erase below would then
        // run past its end.
        if (m_stopped)
            return ends;
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + std::ptrdiff_t(at));
    return ends;
}
