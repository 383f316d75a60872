#pragma once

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
// libpq's own blocking connect does, and the next one tried: `conn` is then replaced by a
// connection to the same servers that starts with the next one.
bool within(pg_conn*& conn, int seconds, bool& stopped, ExchangeGuard& guard);

} // namespace db::ServerReconnect
