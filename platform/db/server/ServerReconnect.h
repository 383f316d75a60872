#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <vector>

struct pg_conn;

namespace db {
class ExchangeGuard;
}

namespace db::ServerReconnect {

// Opens `conn` again as libpq's PQreset does, with the same settings, but gives up once
// `seconds` have passed, whatever the connection's own connect_timeout: a reconnect in the middle
// of a clerk's step gets what is left of the step's time. False when it could not, the
// connection then standing lost. A person watching the thread may stop the wait (WatchedWait):
// `stopped` then says so. Other work on the connection is refused meanwhile (`guard`).
//
// Where the connection names several servers (a primary and its standby), a server that does
// not answer at all (a dead machine) is given up after the connection's connect_timeout, as
// libpq's own blocking connect does, and one that takes the connection and hangs up at once;
// the next one is tried: `conn` is then replaced by a connection to the same servers that starts
// with the next one. Each server is tried once.
// With `pastSilent`, the server the connection was on, which fell silent, is tried after the
// others. `unreachable` gets the servers (host:port) given up on that way, silent or hung up,
// and the one passed for falling silent; those passed as libpq passes them (a standby where
// writes are asked for, a refused port) are not among them.
bool within(pg_conn*& conn, int seconds, bool pastSilent, bool& stopped, ExchangeGuard& guard, QByteArrayList& unreachable);

// Opens a connection with libpq's keywords and values (a set's name among them to be expanded)
// and `password` where there is one, the servers it names passed as above, within `seconds`,
// beginning with the server `first` ("host:port") where the name lists it: the one the
// program's connections reached last, so that a server they gave up on in the log-in (a first
// one fallen silent) costs the connections that follow nothing. Returns it open, failed (its
// error message says why), or null when libpq could not start one.
pg_conn* opened(std::vector<const char*> keys, std::vector<const char*> values, const QByteArray& password, int seconds,
                const QByteArray& first, bool& stopped, QByteArrayList& unreachable);

} // namespace db::ServerReconnect
