#include "LatencyRelay.h"

#include "ProtocolFrames.h"

#include "platform/db/SetName.h"

#include <QFile>

#include <arpa/inet.h>
#include <chrono>
#include <cctype>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHeldLookMs = 20;

// What one side said, to be passed on at `due`.
struct Held {
    Clock::time_point due;
    std::vector<char> bytes;
};

// One direction of a connection: read from `from`, written to `to` once held long enough.
struct Direction {
    int from = -1;
    int to = -1;
    // Nothing said goes on before this: the end of the TCP handshake the relay stands for.
    Clock::time_point open;
    std::deque<Held> held;
    bool closed = false;
    // StallFrom: nothing more the side says goes on, its hanging up neither.
    bool stalled = false;

    // Passes on what is due by `now`; false when `to` is gone. A side that has hung up is told
    // once all it said before has gone, unless the way is stalled.
    bool pass(Clock::time_point now)
    {
        for (; !held.empty() && held.front().due <= now; held.pop_front())
            for (std::size_t done = 0; done < held.front().bytes.size();) {
                // A program that hung up must not end the relay's process with SIGPIPE.
                const ssize_t written = ::send(to, held.front().bytes.data() + done, held.front().bytes.size() - done, MSG_NOSIGNAL);
                if (written <= 0)
                    return false;
                done += std::size_t(written);
            }
        if (closed && held.empty() && !stalled)
            ::shutdown(to, SHUT_WR);
        return true;
    }
};

// Where the server of `setUri` listens, as libpq would reach it.
std::pair<QString, int> serverOf(const QString& setUri)
{
    const db::SetName::ServerParts parts = db::SetName::partsOf(setUri);
    return {parts.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : parts.host,
            parts.port.isEmpty() ? 5432 : parts.port.toInt()};
}

// Whether `text`, one or several statements, holds COMMIT as a statement of its own.
bool holdsCommit(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        std::string_view statement = text.substr(0, end);
        while (!statement.empty() && std::isspace(static_cast<unsigned char>(statement.front())))
            statement.remove_prefix(1);
        while (!statement.empty() && std::isspace(static_cast<unsigned char>(statement.back())))
            statement.remove_suffix(1);
        if (statement.size() == 6 && ::strncasecmp(statement.data(), "commit", 6) == 0)
            return true;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return false;
}

// The statement text of a query ('Q': the text) or a preparation ('P': its name, then the text).
std::string_view statementText(char type, const char* body, std::size_t size)
{
    const std::string_view all(body, size);
    const std::size_t from = type == 'P' ? std::min(all.find('\0'), size) + 1 : 0;
    const std::string_view text = all.substr(std::min(from, size));
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

} // namespace

struct LatencyRelay::Pair {
    Direction up;     // program to server
    Direction down;   // server to program
    ProtocolFrames upFrames{ProtocolFrames::Side::Program};
    ProtocolFrames downFrames{ProtocolFrames::Side::Server};
    bool asked = false;   // the program has said something since the server last did
    bool withheld = false;   // the server's answers wait until the words withheld after are let go
    bool broken = false;  // one side is gone while words were still due to it
    bool hungUp = false;  // the relay hung up on both sides
    long index = 0;       // the how-manieth connection made through the relay
    bool commitInBatch = false;   // the batch the program is sending holds COMMIT
    long batches = 0;             // batches the program ended (a sync point or a text of statements)
    long answered = 0;            // batches the server has answered to the end
    long cutOnceAnswered = -1;    // Cut: the server is hung up on once it has answered this many
    bool stalled = false;         // Stall: nothing the server says goes on
    bool late = false;            // Late: what the program said waits for deliverLate()

    ~Pair()
    {
        ::close(up.from);
        ::close(down.from);
    }
    bool done() const { return broken || hungUp || (up.closed && down.closed && up.held.empty() && down.held.empty()); }
};

LatencyRelay::LatencyRelay(const QString& host, int port, int delayMs) : m_host(host), m_serverPort(port), m_delayMs(delayMs)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("the relay cannot listen on the loopback");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LatencyRelay::LatencyRelay(const QString& setUri, int delayMs)
    : LatencyRelay(serverOf(setUri).first, serverOf(setUri).second, delayMs)
{
}

LatencyRelay::~LatencyRelay()
{
    ::close(m_wake[1]);
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_listener);
}

QString LatencyRelay::route(const QString& setUri) const
{
    const db::SetName::ServerParts parts = db::SetName::partsOf(setUri);
    QString routed = db::SetName::withServer(setUri, QStringLiteral("127.0.0.1"), QString::number(m_port), parts.database, parts.role);
    // A server reached through its socket speaks no TLS: asking for it first would add an exchange.
    if (db::SetName::optionOf(setUri, QStringLiteral("sslmode")).isEmpty())
        routed += (routed.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("sslmode=disable");
    return routed;
}

void LatencyRelay::withholdAnswersAfter(const QByteArray& words)
{
    const std::lock_guard<std::mutex> lock(m_withholdMutex);
    m_withheldAfter = words;
}

QByteArray LatencyRelay::withheldAfter() const
{
    const std::lock_guard<std::mutex> lock(m_withholdMutex);
    return m_withheldAfter;
}

int LatencyRelay::connectToServer() const
{
    if (m_host.startsWith(QLatin1Char('/'))) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_host + QStringLiteral("/.s.PGSQL.%1").arg(m_serverPort));
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        ::close(fd);
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(m_serverPort));
    ::inet_pton(AF_INET, m_host.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

void LatencyRelay::serve()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    const int one = 1;
    std::vector<char> buffer(65536);
    for (;;) {
        // Wait for words from either side, or until the next held words are due. Each polled
        // socket is read through the direction it was polled for: a connection accepted below
        // is polled from the next turn on.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        std::vector<std::pair<Pair*, Direction*>> directions;
        Clock::time_point next = Clock::time_point::max();
        const QByteArray withholding = withheldAfter();
        bool withheld = false;
        bool lateKept = false;
        for (const auto& pair : pairs) {
            pair->withheld = pair->withheld && !withholding.isEmpty();
            withheld = withheld || pair->withheld;
            const bool keptBack = pair->late && !m_lateGoes;
            lateKept = lateKept || keptBack;
            for (Direction* d : {&pair->up, &pair->down}) {
                if (!d->closed) {
                    watched.push_back({d->from, POLLIN, 0});
                    directions.emplace_back(pair.get(), d);
                }
                if (!d->held.empty() && !(pair->withheld && d == &pair->down) && !(keptBack && d == &pair->up))
                    next = std::min(next, d->held.front().due);
            }
        }
        int timeout = -1;
        if (next != Clock::time_point::max())
            timeout = int(std::max<long>(0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
        // Held, it looks now and then whether it is let go.
        const bool held = m_held;
        if (held || ((withheld || lateKept) && (timeout < 0 || timeout > kHeldLookMs)))
            timeout = kHeldLookMs;
        if (::poll(watched.data(), nfds_t(watched.size()), timeout) < 0 && errno != EINTR)
            return;
        if (watched[0].revents)
            return;
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto [pair, d] = directions[i - 2];
            const ssize_t size = ::recv(d->from, buffer.data(), buffer.size(), 0);
            if (size <= 0) {
                d->closed = true;
                continue;
            }
            if (d == &pair->up) {
                pair->asked = true;
                pair->withheld = pair->withheld
                                 || (!withholding.isEmpty()
                                     && QByteArray::fromRawData(buffer.data(), size).contains(withholding));
                fromProgram(*pair, buffer.data(), std::size_t(size), now);
                continue;
            }
            if (std::exchange(pair->asked, false)) {
                ++m_roundTrips;
                if (pair->index < kTracked)
                    ++m_roundTripsOn[std::size_t(pair->index)];
            }
            fromServer(*pair, buffer.data(), std::size_t(size), now);
        }
        if (watched[1].revents & POLLIN) {
            const int program = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = program >= 0 ? connectToServer() : -1;
            if (server >= 0) {
                ::setsockopt(program, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                auto pair = std::make_unique<Pair>();
                pair->up.from = pair->down.to = program;
                pair->down.from = pair->up.to = server;
                // The program's connect took a round trip over the link before it could speak.
                pair->up.open = now + std::chrono::milliseconds(2 * m_delayMs);
                pair->index = m_connections++;
                pairs.push_back(std::move(pair));
            } else if (program >= 0) {
                ::close(program);
            }
        }
        if (held)
            continue;
        for (const auto& pair : pairs)
            pair->broken = !((pair->late && !m_lateGoes) || pair->up.pass(Clock::now()))
                           || (!pair->withheld && !pair->down.pass(Clock::now()));
        std::erase_if(pairs, [this](const std::unique_ptr<Pair>& pair) {
            const bool done = pair->done();
            if (done && pair->late)
                ++m_lateOver;
            return done;
        });
    }
}

void LatencyRelay::fromProgram(Pair& pair, const char* bytes, std::size_t size, Clock::time_point now)
{
    // The message that ends the first batch holding COMMIT among these bytes, and how many
    // batches the program had ended with it.
    if (pair.up.stalled)
        return;
    std::size_t message = 0;
    std::optional<std::size_t> commitEnds;
    // The first message of the batch holding COMMIT, and of the batch under way, that holds the
    // words a stall begins at (among these bytes).
    std::optional<std::size_t> stallAt;
    std::optional<std::size_t> inBatch;
    const QByteArray stallWords = [this] {
        const std::lock_guard<std::mutex> lock(m_withholdMutex);
        return m_stallWords;
    }();
    long batchesThen = 0;
    const std::vector<std::size_t> ends = pair.upFrames.feed(bytes, size, [&](char type, const char* body, std::size_t n) {
        if (type == 0 && ProtocolFrames::asksForEncryption(body, n))
            pair.downFrames.expectOneByte();
        if (type == 'P' || type == 'Q')
            pair.commitInBatch = pair.commitInBatch || holdsCommit(statementText(type, body, n));
        if (!inBatch && !stallWords.isEmpty() && std::string_view(body, n).find(stallWords.constData()) != std::string_view::npos)
            inBatch = message;
        if (type == 'S' || type == 'Q') {
            ++pair.batches;
            if (std::exchange(pair.commitInBatch, false) && !commitEnds) {
                commitEnds = message;
                batchesThen = pair.batches;
                stallAt = inBatch;
            }
            inBatch.reset();
        }
        ++message;
    });
    const AtCommit what = m_atCommit;
    std::size_t passed = size;
    if (commitEnds && what != AtCommit::Pass) {
        m_atCommit = AtCommit::Pass;
        switch (what) {
        case AtCommit::Cut:
            // Nothing more goes on, the program's hanging up neither: a server that checks on its
            // clients would otherwise see the connection half closed and undo the batch.
            passed = ends[*commitEnds];
            pair.cutOnceAnswered = batchesThen;
            pair.up.stalled = true;
            break;
        case AtCommit::Stall:
            pair.stalled = true;
            break;
        case AtCommit::Drop:
            pair.hungUp = true;
            return;
        case AtCommit::Late:
            passed = ends[*commitEnds];
            pair.late = true;
            m_lateGoes = false;
            pair.cutOnceAnswered = batchesThen;
            pair.up.closed = true;
            ::shutdown(pair.up.from, SHUT_RDWR);
            break;
        case AtCommit::StallFrom:
            passed = !stallAt ? ends[*commitEnds] : *stallAt == 0 ? 0 : ends[*stallAt - 1];
            pair.up.stalled = true;
            break;
        case AtCommit::Pass:
            break;
        }
    }
    pair.up.held.push_back({std::max(now, pair.up.open) + std::chrono::milliseconds(m_delayMs), std::vector<char>(bytes, bytes + passed)});
}

void LatencyRelay::fromServer(Pair& pair, const char* bytes, std::size_t size, Clock::time_point now)
{
    pair.downFrames.feed(bytes, size, [&](char type, const char* body, std::size_t n) {
        if (type == 'Z')
            ++pair.answered;
        // An encrypted connection is passed on unread: no batch holding COMMIT is seen on it.
        if (type == 0 && ProtocolFrames::startsEncryption(body, n)) {
            pair.upFrames.stop();
            pair.downFrames.stop();
        }
    });
    if (pair.cutOnceAnswered >= 0) {
        pair.hungUp = pair.answered >= pair.cutOnceAnswered;
        return;
    }
    if (!pair.stalled)
        pair.down.held.push_back({std::max(now, pair.down.open) + std::chrono::milliseconds(m_delayMs), std::vector<char>(bytes, bytes + size)});
}
