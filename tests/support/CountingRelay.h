#pragma once

#include <QString>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <thread>

namespace testing_support {

// A go-between for a program and the test's database server, reached through a socket folder
// of its own: it passes every byte on as it comes, and counts the connections made through it
// and the round trips on them (each time the server answers after the program has sent
// something since the server last spoke, the program was waiting for one exchange). Given a
// delay, it holds each byte that long in each direction, as a slow network would.
class CountingRelay {
public:
    // For a set on a server reached through a Unix socket folder (as the test servers are).
    explicit CountingRelay(const QString& setUri, int delayMs = 0);
    ~CountingRelay();
    CountingRelay(const CountingRelay&) = delete;
    CountingRelay& operator=(const CountingRelay&) = delete;

    // Empty when the relay runs.
    QString whyNot() const { return m_whyNot; }
    // The set's URI through the relay.
    QString set() const { return m_set; }
    int connections() const { return m_connections; }
    int roundTrips() const { return m_roundTrips; }
    // The round trips on the connection made `index`-th through the relay, from 0 (the first
    // few dozen only; later ones count in roundTrips() alone).
    int roundTripsOn(int index) const { return index >= 0 && index < Tracked ? m_roundTripsOn[size_t(index)].load() : 0; }

private:
    struct Pair;
    void run();

    QTemporaryDir m_dir{QStringLiteral("/tmp/pelvan-relay-XXXXXX")};
    QString m_set;
    QString m_whyNot;
    QByteArray m_server;   // the server's socket
    int m_delayMs;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_roundTrips{0};
    static constexpr int Tracked = 64;
    std::array<std::atomic<int>, Tracked> m_roundTripsOn{};
    std::thread m_thread;
};

} // namespace testing_support
