#include "platform/db/server/ServerReconnect.h"

#include "platform/db/WatchedWait.h"
#include "platform/db/server/ExchangeGuard.h"

#include <QByteArray>
#include <QByteArrayList>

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

} // namespace

bool within(PGconn*& conn, int seconds, bool& stopped, ExchangeGuard& guard)
{
    const ExchangeGuard::Waiting waiting(guard);
    stopped = false;
    WatchedWait watched;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    const Options options = optionsOf(conn);
    const std::chrono::milliseconds slice = perServer(options);
    if (PQresetStart(conn) != 1)
        return false;
    // The servers given up on or gone past, and when the one tried now was begun.
    int tried = 0;
    QByteArray server = serverTried(conn);
    Clock::time_point begun = Clock::now();
    // As after PQconnectStart: the socket is first waited on for writing.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED)
            return false;
        const Clock::time_point now = Clock::now();
        if (serverTried(conn) != server) {
            ++tried;
            server = serverTried(conn);
            begun = now;
        }
        const bool another = tried + 1 < options.servers() && slice.count() > 0;
        if (another && now >= begun + slice) {
            // Silent: the next server is tried, as libpq's blocking connect would.
            if (!moveOn(conn, options, ++tried))
                return false;
            server = serverTried(conn);
            begun = now;
            status = PGRES_POLLING_WRITING;
        }
        const Clock::time_point due = another ? std::min(until, begun + slice) : until;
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
        if (end == WatchedWait::End::Ready)
            status = PQresetPoll(conn);
    }
    return true;
}

} // namespace db::ServerReconnect
