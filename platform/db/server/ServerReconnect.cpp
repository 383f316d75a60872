#include "platform/db/server/ServerReconnect.h"

#include "platform/db/WatchedWait.h"
#include "platform/db/server/ConnectRefusal.h"
#include "platform/db/server/ExchangeGuard.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>

namespace db::ServerReconnect {

namespace {

using Clock = std::chrono::steady_clock;

// libpq's options of a connection, as keywords and values.
struct Options {
    QByteArrayList keys;
    QByteArrayList values;

    QByteArray value(const char* key) const { return values.value(keys.indexOf(key)); }
    int servers() const { return int(value("host").count(',') + 1); }
};

Options optionsOf(PGconn* conn)
{
    Options options;
    PQconninfoOption* all = PQconninfo(conn);
    for (const PQconninfoOption* o = all; o && o->keyword; ++o)
        if (o->val) {
            options.keys << o->keyword;
            options.values << o->val;
        }
    PQconninfoFree(all);
    return options;
}

// A list option of several servers begun with the one after the first `tried`.
QByteArray rotated(const QByteArray& list, int tried)
{
    QByteArrayList items = list.split(',');
    if (items.size() <= tried)
        return list;
    std::rotate(items.begin(), items.begin() + tried, items.end());
    return items.join(',');
}

// How long libpq's blocking connect gives each server: its connect_timeout, where it has one.
std::chrono::milliseconds perServer(const Options& options)
{
    const int seconds = options.value("connect_timeout").toInt();
    return std::chrono::seconds(seconds <= 0 ? 0 : std::max(seconds, 2));
}

// Starts a connection to the servers of `options` that begins with the one after the first
// `tried` of them.
PGconn* startAfter(Options options, int tried)
{
    for (const char* list : {"host", "hostaddr", "port"})
        if (const qsizetype at = options.keys.indexOf(list); at >= 0)
            options.values[at] = rotated(options.values.at(at), tried);
    std::vector<const char*> keys, values;
    for (qsizetype i = 0; i < options.keys.size(); ++i) {
        keys.push_back(options.keys.at(i).constData());
        values.push_back(options.values.at(i).constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectStartParams(keys.data(), values.data(), 0);
}

// Gives up on the server `conn` tries and starts a connection that begins with the one after
// the first `tried`; false when it could not.
bool moveOn(PGconn*& conn, const Options& options, int tried)
{
    PGconn* next = startAfter(options, tried);
    if (!next)
        return false;
    PQfinish(conn);
    conn = next;
    return PQstatus(conn) != CONNECTION_BAD;
}

// The server a connection tries now.
QByteArray serverTried(const PGconn* conn)
{
    return QByteArray(PQhost(conn)) + ':' + PQport(conn);
}

// Where `server` ("host:port") stands in the list of `options`, from 0; -1 where it is not in it.
int placeOf(const QByteArray& server, const Options& options)
{
    const QByteArrayList hosts = options.value("host").split(',');
    const QByteArrayList ports = options.value("port").split(',');
    for (int i = 0; i < hosts.size(); ++i)
        if (hosts.at(i) + ':' + ports.value(ports.size() == 1 ? 0 : i) == server)
            return i;
    return -1;
}

// Whether the server `conn` tried and failed on could not be reached or hung up before it said
// why, so that the next one is worth trying; a server that refused the log-in for a reason of
// its own (a password, a role, TLS) refuses it on the others too.
bool unreached(const PGconn* conn)
{
    return ConnectRefusal::reason(QString(), QString::fromUtf8(PQerrorMessage(conn)), PQconnectionNeedsPassword(conn) != 0).isEmpty();
}

// Takes a connection begun on the servers of `options` (the first of them tried first) to its end,
// by `until`: true once it is open. The servers given up on are added to `unreachable`.
bool finish(PGconn*& conn, Clock::time_point until, bool& stopped, QByteArrayList& unreachable)
{
    stopped = false;
    WatchedWait watched;
    const Options options = optionsOf(conn);
    const std::chrono::milliseconds slice = perServer(options);
    // The servers given up on or gone past, and when the one tried now was begun.
    int tried = 0;
    QByteArray server = serverTried(conn);
    Clock::time_point begun = Clock::now();
    // As after PQconnectStart: the socket is first waited on for writing.
    PostgresPollingStatusType status = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        const Clock::time_point now = Clock::now();
        if (serverTried(conn) != server) {
            ++tried;
            server = serverTried(conn);
            begun = now;
        }
        const bool another = tried + 1 < options.servers();
        // A server that does not answer at all (its machine dead) is given its share; one that
        // took the connection and hung up (a dead server behind a proxy, a port half set up), or
        // refused it, is passed at once. libpq passes the latter only for the first server.
        const bool silent = slice.count() > 0 && now >= begun + slice;
        if (status == PGRES_POLLING_FAILED || (another && silent)) {
            if (!another || (status == PGRES_POLLING_FAILED && !unreached(conn)))
                return false;
            unreachable << serverTried(conn);
            if (!moveOn(conn, options, ++tried))
                return false;
            server = serverTried(conn);
            begun = now;
            status = PGRES_POLLING_WRITING;
        }
        const Clock::time_point due = another && slice.count() > 0 ? std::min(until, begun + slice) : until;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
        if (left <= 0)
            return false;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
        // libpq may move to another socket (another address of the host) between two steps.
        const WatchedWait::End end = watched.forSocket(
            PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), int(std::max<qint64>(wait, 0)));
        if (end == WatchedWait::End::Stopped) {
            stopped = true;
            return false;
        }
        // What PQresetPoll adds, the events of a reset, is for event procedures, which the
        // program registers none of.
        if (end == WatchedWait::End::Ready)
            status = PQconnectPoll(conn);
    }
    return true;
}

} // namespace

bool within(PGconn*& conn, int seconds, bool pastSilent, bool& stopped, ExchangeGuard& guard, QByteArrayList& unreachable)
{
    const ExchangeGuard::Waiting waiting(guard);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    stopped = false;
    const Options options = optionsOf(conn);
    const int after = pastSilent ? placeOf(serverTried(conn), options) + 1 : 0;
    unreachable.clear();
    if (after > 0 && after < options.servers()) {
        unreachable << serverTried(conn);
        if (!moveOn(conn, options, after))
            return false;
    } else if (PQresetStart(conn) != 1) {
        return false;
    }
    return finish(conn, until, stopped, unreachable);
}

PGconn* opened(std::vector<const char*> keys, std::vector<const char*> values, const QByteArray& password, int seconds,
               const QByteArray& first, bool& stopped, QByteArrayList& unreachable)
{
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    stopped = false;
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 1);
    unreachable.clear();
    if (!conn)
        return conn;
    // The servers before the one the program reached last were passed then: they are tried last.
    const Options options = optionsOf(conn);
    if (const int at = placeOf(first, options); at > 0 && !moveOn(conn, options, at))
        return conn;
    finish(conn, until, stopped, unreachable);
    return conn;
}

} // namespace db::ServerReconnect
