// clients: ten-line inbound bills saved as the editor saves them from 1, 2, 4 and 8 programs at
// once, each followed by the next bill's number as 复制 and 新增 read it, as a clerk goes on to
// the next bill; each program a process of its own reaching the set as the program does (on a
// server logged in to the set's functions, through which it saves), on a copy of the 10 k
// goods / 100 k bill set (on a server, run it on one with the server's default durability:
// `scripts/pg-scratch start-durable`). A server is reached through a relay on the loopback that
// holds back each direction by PELVAN_BENCH_DELAY_MS (25 by default), as branches across town
// reach it. Every round saves the same number of bills, shared out among its programs, so each
// lasts several seconds; prints the bills and lines saved, the bills saved a second together
// and the 50th and 99th percentile of one bill's time, its save and the next one's number, and
// at the end how many times as many bills eight programs saved as one, and their 99th
// percentile. Goals: on a file eight programs at least 0.8 times as many bills a second as one
// program alone, through the relay at least six times as many; a 99th percentile under 1 s;
// afterwards no bill missing, no bill number twice, and the current stock what its rebuild
// makes of the bills.
#include "BenchCommand.h"
#include "BenchSet.h"
#include "InboundBills.h"
#include "RelayedSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "billframe/store/StockPosting.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/SetName.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Divisible by every round's number of programs; through the relay, where a save lasts round
// trips of tens of milliseconds, fewer.
constexpr int kBillsPerRound = 2400;
constexpr int kRelayedBillsPerRound = 240;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The pipes a round's programs report on: "ready" once connected, then each save's seconds;
// they all begin saving when "go" closes.
struct Pipes {
    int ready[2];
    int go[2];
    int times[2];
};

// A second program: connects, waits for the go, saves `bills`, each followed by the next one's
// number, and reports each bill's time.
pid_t startClient(const QString& setName, const QList<InboundBills::Bill>& bills, const Pipes& pipes)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::close(pipes.ready[0]);
    ::close(pipes.go[1]);
    ::close(pipes.times[0]);
    int code = 0;
    try {
        // Logged in as the program is: its claim keeps the set's lock file beside it.
        const std::unique_ptr<db::AccountSetLock> presence = db::AccountSetLock::take(setName, db::AccountSetLock::Kind::Shared);
        InboundBills saver(setName);
        saver.logIn();
        const char ready = 'r';
        char go = 0;
        if (::write(pipes.ready[1], &ready, 1) != 1 || ::read(pipes.go[0], &go, 1) != 0)
            ::_exit(2);
        for (const InboundBills::Bill& bill : bills) {
            const Clock::time_point start = Clock::now();
            saver.save(bill);
            saver.nextNumber();
            const double seconds = secondsSince(start);
            if (::write(pipes.times[1], &seconds, sizeof seconds) != sizeof seconds)
                ::_exit(2);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d: %s\n", int(::getpid()), e.what());
        code = 1;
    }
    // The parent's connections and files are not this program's to close.
    ::_exit(code);
}

double percentile(std::vector<double> values, double part)
{
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(std::max(0.0, std::ceil(part * double(values.size())) - 1));
    return values.at(std::min(rank, values.size() - 1));
}

qint64 count(db::Connection& connection, const QString& sql)
{
    return connection.scalar(sql).toLongLong();
}

// Every bill saved, each with its lines, no number twice, and the stock its rebuild makes.
void check(const QString& setName, qint64 expectedBills)
{
    const db::ConnectionPtr connection = db::Connection::open(setName);
    const qint64 bills = count(*connection, QStringLiteral("SELECT count(*) FROM icstockbill"));
    const qint64 lines = count(*connection, QStringLiteral("SELECT count(*) FROM icstockbillentry"));
    const qint64 repeated = count(*connection, QStringLiteral("SELECT count(*) FROM (SELECT ftrantype, fbillno FROM icstockbill "
                                                              "GROUP BY ftrantype, fbillno HAVING count(*) > 1) AS twice"));
    const bool stockHolds = StockPosting::current(*connection) == StockPosting::rebuild(*connection);
    std::printf("  check: %lld bills (%lld expected), %lld lines, %lld numbers repeated, stock %s its rebuild\n",
                bills, expectedBills, lines, repeated, stockHolds ? "equals" : "DIFFERS FROM");
    if (bills != expectedBills || repeated != 0 || !stockHolds)
        throw std::runtime_error("the saves from several programs lost or broke something");
}

// What a round gave: the bills saved a second together, and the 99th percentile of one bill's
// time, in seconds.
struct RoundResult {
    double perSecond = 0;
    double p99 = 0;
};

// One round of `clients` programs at once saving `billsPerRound` together.
RoundResult runRound(const QString& setName, const QList<qint64>& goods, int clients, int billsPerRound, unsigned seed)
{
    Pipes pipes;
    if (::pipe(pipes.ready) != 0 || ::pipe(pipes.go) != 0 || ::pipe(pipes.times) != 0)
        throw std::runtime_error("no pipe");
    std::vector<pid_t> pids;
    for (int c = 0; c < clients; ++c)
        pids.push_back(startClient(setName, InboundBills::random(goods, billsPerRound / clients, seed + unsigned(c)), pipes));
    ::close(pipes.ready[1]);
    ::close(pipes.go[0]);
    ::close(pipes.times[1]);
    char ready = 0;
    int connected = 0;
    while (connected < clients && ::read(pipes.ready[0], &ready, 1) == 1)
        ++connected;
    const Clock::time_point start = Clock::now();
    ::close(pipes.go[1]);
    std::vector<double> times;
    double seconds = 0;
    while (::read(pipes.times[0], &seconds, sizeof seconds) == sizeof seconds)
        times.push_back(seconds);
    const double elapsed = secondsSince(start);
    bool failed = connected < clients;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    ::close(pipes.ready[0]);
    ::close(pipes.times[0]);
    if (failed || times.size() != std::size_t(billsPerRound))
        throw std::runtime_error("a saving program failed");
    const double perSecond = double(times.size()) / elapsed;
    std::printf("clients %d: %zu bills of %d lines in %.0f ms, %.0f bills/s, save and next number p50 %.1f ms, p99 %.1f ms\n", clients,
                times.size(), InboundBills::Lines, elapsed * 1000, perSecond, percentile(times, 0.5) * 1000,
                percentile(times, 0.99) * 1000);
    std::fflush(stdout);
    return {perSecond, percentile(times, 0.99)};
}

int runClients()
{
    const BenchSet set(QStringLiteral("clients"), GenerateOptions{10000, 100000, 10, 1});
    if (set.name().isEmpty())
        return 1;
    try {
        const QList<qint64> goods = InboundBills::goodsOf(set.name());
        // No connection of this program is open while the others run: they share none.
        qint64 expected = count(*db::Connection::open(set.name()), QStringLiteral("SELECT count(*) FROM icstockbill"));
        std::unique_ptr<RelayedSet> relayed;
        if (db::SetName::isServer(set.name())) {
            const int delay = qEnvironmentVariableIsSet("PELVAN_BENCH_DELAY_MS") ? qEnvironmentVariableIntValue("PELVAN_BENCH_DELAY_MS") : 25;
            relayed = std::make_unique<RelayedSet>(set.name(), delay);
            std::printf("through a relay holding back each direction %d ms\n", delay);
        }
        const QString saving = relayed ? relayed->name() : set.name();
        const int billsPerRound = relayed ? kRelayedBillsPerRound : kBillsPerRound;
        double alone = 0;
        double slowest = 0;
        double eight = 0;
        double eightP99 = 0;
        for (const int clients : {1, 2, 4, 8}) {
            const RoundResult round = runRound(saving, goods, clients, billsPerRound, unsigned(100 * clients));
            const double perSecond = round.perSecond;
            eightP99 = round.p99;
            expected += billsPerRound;
            check(set.name(), expected);
            if (clients == 1)
                alone = perSecond;
            eight = perSecond / alone;
            slowest = slowest == 0 ? perSecond / alone : std::min(slowest, perSecond / alone);
        }
        std::printf("8 programs save %.2f times as many bills a second as one, p99 %.0f ms (goals: at least %s, p99 under 1 s)\n",
                    eight, eightP99 * 1000, relayed ? "6 times" : "0.8 times");
        std::printf("ratio %.3f\n", slowest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("clients", runClients);

} // namespace
