#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Splits one direction of a PostgreSQL connection into its messages, as the bytes come, in
// whatever pieces: each message is a type byte and a length, except the program's first ones
// (its start-up, or a request for TLS or GSS, which the server answers by one untyped byte).
class ProtocolFrames {
public:
    enum class Side { Program, Server };
    // `type` is 0 for a message without one; `body` is what follows its length.
    using OnMessage = std::function<void(char type, const char* body, std::size_t size)>;

    explicit ProtocolFrames(Side side) : m_side(side) {}

    // Reads `size` more bytes; calls `onMessage` for each message they complete, and returns,
    // for each, the offset into these bytes just past its end.
    std::vector<std::size_t> feed(const char* bytes, std::size_t size, const OnMessage& onMessage);
    // Whether the program's untyped message `body` asks for TLS or GSS.
    static bool asksForEncryption(const char* body, std::size_t size);
    // The server's side: the program asked for it, and the one byte of the answer comes next.
    void expectOneByte() { ++m_oneBytes; }
    // Whether that answer, `body`, lets encryption begin: what follows cannot be read.
    static bool startsEncryption(const char* body, std::size_t size) { return size == 1 && (*body == 'S' || *body == 'G'); }
    // Reads nothing more: the connection is encrypted from here on.
    void stop();

private:
    // The length of the message at `at` of what is kept, its type and where its body starts;
    // 0 while it is not all there.
    std::size_t nextLength(std::size_t at, char& type, std::size_t& bodyAt) const;

    Side m_side;
    bool m_started = false;   // the program's start-up has gone: typed messages from now on
    bool m_stopped = false;
    int m_oneBytes = 0;
    std::vector<char> m_partial;
};
