// The relay the benchmarks and the tests count a server's exchanges with: it carries many
// programs at once, connecting while others talk, and outlives a program that hangs up on it
// in the middle of an answer.
#include "bench/LatencyRelay.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString server()
{
    return qEnvironmentVariable("PELVAN_TEST_SERVER");
}

class LatencyRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (server().isEmpty())
            GTEST_SKIP() << "relays to the test server";
    }
};

TEST_F(LatencyRelayTest, ProgramsConnectingWhileOthersTalkAreEachAnsweredTheirOwn)
{
    const LatencyRelay relay(server(), 2);
    constexpr int kPrograms = 8, kQueries = 20;
    std::atomic<int> right{0};
    std::vector<std::thread> programs;
    for (int p = 0; p < kPrograms; ++p) {
        programs.emplace_back([&, p] {
            // Each one comes in while the ones before are at their queries.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * p));
            const db::ConnectionPtr c = db::Connection::open(relay.route(server()));
            for (int q = 0; c && q < kQueries; ++q)
                if (c->scalar(QStringLiteral("SELECT ?::int * 1000 + ?::int"), {p, q}).toInt() == p * 1000 + q)
                    ++right;
        });
    }
    for (std::thread& t : programs)
        t.join();
    EXPECT_EQ(right, kPrograms * kQueries);
    EXPECT_EQ(relay.connections(), kPrograms);
    // At least one exchange a query, besides each connection's own.
    EXPECT_GE(relay.roundTrips(), kPrograms * (kQueries + 1));
}

// A message of the server's protocol: its type (none for the start-up), its length, `body`.
QByteArray message(char type, const QByteArray& body)
{
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() + 4), length.data());
    return (type ? QByteArray(1, type) : QByteArray()) + length + body;
}

TEST_F(LatencyRelayTest, AProgramThatHangsUpMidAnswerLeavesTheRelayServingOthers)
{
    const LatencyRelay relay(server(), 0);
    // A program asks for an answer far larger than a socket holds, reads none of it, and
    // resets the connection while the relay is still passing the answer on.
    const int program = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(relay.port()));
    ASSERT_EQ(::connect(program, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const db::SetName::ServerParts parts = db::SetName::partsOf(server());
    QByteArray startup(4, '\0');
    qToBigEndian<quint32>(3u << 16, startup.data());
    for (const QByteArray& word : {QByteArrayLiteral("user"), parts.role.toUtf8(), QByteArrayLiteral("database"), parts.database.toUtf8()})
        startup += word + '\0';
    startup += '\0';
    const QByteArray words = message(0, startup) + message('Q', QByteArrayLiteral("SELECT repeat('x', 20000000)") + '\0');
    ASSERT_EQ(::write(program, words.constData(), size_t(words.size())), words.size());
    char first = 0;
    ASSERT_EQ(::read(program, &first, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const linger reset{1, 0};
    ::setsockopt(program, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(program);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const db::ConnectionPtr other = db::Connection::open(relay.route(server()));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT 41 + 1")).toInt(), 42);
}

} // namespace
