#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A relay on the loopback between the program and a database server that holds back what
// crosses it in each direction for a given time, as a link to a far-away server does, and
// counts the connections and round trips it carries. A round trip is counted each time the
// server answers after the program has said something since the server last spoke: the
// program waited for one exchange. A new connection's first words wait one round trip more, as
// TCP's handshake makes them wait over such a link; that round trip is counted with the
// connections, not with the exchanges. The benchmarks and the tests count with it alike.
class LatencyRelay {
public:
    // Relays to the server listening at `host` (a folder holding its Unix socket, or an
    // address) and `port`, holding back each direction by `delayMs`. Throws std::runtime_error
    // when it cannot listen.
    LatencyRelay(const QString& host, int port, int delayMs);
    // Relays to the server of the set (or "postgres" database) at `setUri`.
    explicit LatencyRelay(const QString& setUri, int delayMs = 0);
    ~LatencyRelay();
    LatencyRelay(const LatencyRelay&) = delete;
    LatencyRelay& operator=(const LatencyRelay&) = delete;

    // The loopback port the program connects to.
    int port() const { return m_port; }
    int delayMs() const { return m_delayMs; }
    long connections() const { return m_connections; }
    long roundTrips() const { return m_roundTrips; }
    // The round trips on the connection made `index`-th through the relay, from 0 (the first
    // few dozen only).
    long roundTripsOn(long index) const
    {
        return index >= 0 && index < kTracked ? m_roundTripsOn[std::size_t(index)].load() : 0;
    }
    // While held, nothing crosses the relay either way, its connections staying open: a
    // network that stalls. Let go, what was said meanwhile goes on at once.
    void hold(bool held) { m_held = held; }
    // From now on, on every connection whose program says something holding `words` (the text
    // of a statement, say), the server's answers are withheld, the connection staying open: a
    // server or network that stalls at that statement. Empty, they are let go and go on at once.
    void withholdAnswersAfter(const QByteArray& words);
    // What happens to the next batch of statements holding COMMIT that a program sends through
    // the relay (up to its sync point, or one text of statements), on whichever connection that
    // is not encrypted:
    // Cut passes it on to the server and hangs up on both once the server has answered the
    // batch, an answer the program never gets: the commit is made and its answer lost; Stall
    // passes it on and from then on withholds everything the server says on that connection,
    // which stays open; Drop hangs up on both without passing it on, so the server undoes the
    // transaction; Late hangs up on the program at once and keeps what of the batch has not yet gone on, with
    // the server's connection open, until deliverLate(): the network hands the server a batch
    // whose program gave up on it, and the relay hangs up on the server once it has answered.
    // StallFrom passes the batch on up to the first of its messages that holds the words given
    // to stallCommitFrom(), and nothing the program says on that connection from there on, its
    // hanging up neither: a network that stalls half-way through the batch, the server's end of
    // the connection staying open.
    enum class AtCommit { Pass, Cut, Stall, Drop, Late, StallFrom };
    void atNextCommit(AtCommit what) { m_atCommit = what; }
    void stallCommitFrom(const QByteArray& words)
    {
        {
            const std::lock_guard<std::mutex> lock(m_withholdMutex);
            m_stallWords = words;
        }
        m_atCommit = AtCommit::StallFrom;
    }
    // Whether that batch has come and been dealt with.
    bool commitMet() const { return m_atCommit == AtCommit::Pass; }
    // The batch kept back by Late goes on to the server now.
    void deliverLate() { m_lateGoes = true; }
    // How many batches kept back by Late are over: delivered and answered to the end, or
    // delivered to a session the server had ended meanwhile.
    long lateOver() const { return m_lateOver; }
    // `setUri`, a set on the relayed server, reached through the relay.
    QString route(const QString& setUri) const;

private:
    struct Pair;
    void serve();
    // Reads what the program said on `pair` and holds back what of it goes on to the server.
    void fromProgram(Pair& pair, const char* bytes, std::size_t size, std::chrono::steady_clock::time_point now);
    // The same for what the server said.
    void fromServer(Pair& pair, const char* bytes, std::size_t size, std::chrono::steady_clock::time_point now);
    int connectToServer() const;
    QByteArray withheldAfter() const;

    QString m_host;
    int m_serverPort;
    int m_delayMs;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_held{false};
    mutable std::mutex m_withholdMutex;
    QByteArray m_withheldAfter;   // guarded by m_withholdMutex
    QByteArray m_stallWords;      // guarded by m_withholdMutex
    std::atomic<AtCommit> m_atCommit{AtCommit::Pass};
    std::atomic<bool> m_lateGoes{false};
    std::atomic<long> m_lateOver{0};
    std::atomic<long> m_connections{0};
    std::atomic<long> m_roundTrips{0};
    static constexpr long kTracked = 64;
    std::array<std::atomic<long>, kTracked> m_roundTripsOn{};
    std::thread m_thread;
};
