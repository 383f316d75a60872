/*
 * Stands between a client and a server's Unix socket, with one thread that does all the
 * forwarding. The constructor rewrites the set's URI to point at a socket in a temporary folder
 * and starts the thread; whatever prevents that is left in m_whyNot, and no thread runs. For each
 * client the thread opens its own connection to the server, queues what it reads from either side
 * with a due time, and writes it out once due. The counters are atomic because the test reads them
 * while the thread runs.
 */
#include "tests/support/CountingRelay.h"

#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <cstring>
#include <deque>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un socketAt(const QByteArray& path)
{
    // The zeroed structure and the copy of one byte less than the field keep the path terminated;
    // a longer path is cut short.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    return address;
}

// Bytes on their way in one direction, each chunk held until it is due.
struct Held {
    // Each chunk gets the same delay when it is read, so the queue is in order of due time and its
    // front is always the next one due.
    std::deque<std::pair<Clock::time_point, QByteArray>> chunks;

    // Writes what is due to `to`; false when `to` is gone.
    bool pass(int to, Clock::time_point now)
    {
        while (!chunks.empty() && chunks.front().first <= now) {
            const QByteArray& chunk = chunks.front().second;
            // A write may take only part of a chunk, so it goes on from where the last one
            // stopped.
            for (qsizetype done = 0; done < chunk.size();) {
                const ssize_t n = ::write(to, chunk.constData() + done, size_t(chunk.size() - done));
                if (n <= 0)
                    return false;
                done += n;
            }
            chunks.pop_front();
        }
        return true;
    }
};

} // namespace

struct CountingRelay::Pair {
    int program = -1;
    int server = -1;
    Held toServer;
    Held toProgram;
    // Turns a burst into one exchange: three reads from the program and then two from the server
    // count as one round trip, since the first answer clears the flag.
    bool asked = false;   // the program has sent something since the server last did
    int index = 0;        // the how-manieth connection made through the relay

    ~Pair()
    {
        ::close(program);
        ::close(server);
    }
};

CountingRelay::CountingRelay(const QString& setUri, int delayMs) : m_delayMs(delayMs)
{
    QUrl url(setUri);
    QUrlQuery query(url);
    const QString host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    // A host that starts with a slash is a socket folder, as in libpq; any other kind, or none, is
    // refused here.
    if (!host.startsWith(QLatin1Char('/'))) {
        m_whyNot = QStringLiteral("the relay reaches a server through its socket folder only; this one is at %1").arg(setUri);
        return;
    }
    QString port = query.queryItemValue(QStringLiteral("port"));
    if (port.isEmpty())
        port = QStringLiteral("5432");
    // PostgreSQL names its socket after the port, so the relay's own socket must carry the same
    // port for the rewritten URI to find it.
    m_server = (host + QStringLiteral("/.s.PGSQL.") + port).toLocal8Bit();
    query.removeAllQueryItems(QStringLiteral("host"));
    query.addQueryItem(QStringLiteral("host"), m_dir.path());
    url.setQuery(query);
    m_set = url.toString();

    const sockaddr_un address = socketAt((m_dir.path() + QStringLiteral("/.s.PGSQL.") + port).toLocal8Bit());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::pipe(m_stop) != 0) {
        m_whyNot = QStringLiteral("the relay cannot listen: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_thread = std::thread([this] { run(); });
}

CountingRelay::~CountingRelay()
{
    // There is no thread to stop when the constructor gave up early.
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stop[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : {m_listener, m_stop[0], m_stop[1]})
        if (fd >= 0)
            ::close(fd);
}

void CountingRelay::run()
{
    // A list builds each pair in place and never moves it; a copied Pair would close the same
    // descriptors twice.
    std::list<Pair> pairs;
    const auto delay = std::chrono::milliseconds(m_delayMs);
    for (;;) {
        std::vector<pollfd> polled{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const Pair& p : pairs) {
            polled.push_back({p.program, POLLIN, 0});
            polled.push_back({p.server, POLLIN, 0});
            for (const Held* held : {&p.toServer, &p.toProgram})
                if (!held->chunks.empty())
                    next = std::min(next, held->chunks.front().first);
        }
        int timeout = -1;
        // Rounded up to whole milliseconds: with 0.4 ms left, rounding down would give 0 and make
        // the loop spin until the chunk is due. Without held chunks the wait has no limit.
        if (next != Clock::time_point::max())
            timeout = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count()));
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            return;
        if (polled[0].revents)
            return;
        if (polled[1].revents & POLLIN) {
            const int program = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = socketAt(m_server);
            if (program >= 0 && server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                Pair& p = pairs.emplace_back();
                p.program = program;
                p.server = server;
                p.index = m_connections++;
            } else {
                ::close(program);
                ::close(server);
            }
        }
        const Clock::time_point now = Clock::now();
        size_t at = 2;
        for (auto it = pairs.begin(); it != pairs.end(); at += 2) {
            Pair& p = *it;
            bool open = true;
            char buffer[65536];
            // The program's side is read first, so a question and an answer found in the same pass
            // still count as a round trip.
            for (const bool fromProgram : {true, false}) {
                if (!open || !(polled[at + (fromProgram ? 0 : 1)].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fromProgram ? p.program : p.server, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    continue;
                }
                if (fromProgram) {
                    p.asked = true;
                } else if (p.asked) {
                    p.asked = false;
                    ++m_roundTrips;
                    if (p.index < Tracked)
                        ++m_roundTripsOn[size_t(p.index)];
                }
                (fromProgram ? p.toServer : p.toProgram).chunks.emplace_back(now + delay, QByteArray(buffer, n));
            }
            // With no delay a chunk is due at the very moment it was read, so it goes out in this
            // same pass. With a delay of 20 ms an exchange takes at least 40 ms longer, 20 each
            // way.
            open = open && p.toServer.pass(p.server, now) && p.toProgram.pass(p.program, now);
            it = open ? std::next(it) : pairs.erase(it);
        }
    }
}

} // namespace testing_support
