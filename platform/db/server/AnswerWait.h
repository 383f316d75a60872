#pragma once

#include "platform/db/WatchedWait.h"
#include "platform/db/server/ExchangeGuard.h"
#include "platform/db/server/WaitLimit.h"

#include <QString>
#include <optional>

struct pg_conn;
struct pg_result;

namespace db {

// The wait for the server's answers to one exchange of a connection. Its limit (WaitLimit) shuts
// a connection that stays silent too long; a person watching the thread (WatchedWait) may stop
// the wait, which shuts the connection as well. Either way the exchange then fails as a lost
// connection does. Results are read through it, so no wait blocks inside libpq. Other work on the
// same connection is refused while it waits (ExchangeGuard).
class AnswerWait {
public:
    // Gives up after `seconds`; `stopped` tells, until the next exchange, whether a person stopped it,
    // and `silent` whether the server said nothing within the limit.
    // Throws DbError, changing nothing, while `guard`'s connection waits for another exchange.
    AnswerWait(pg_conn* conn, int seconds, bool& stopped, bool& silent, ExchangeGuard& guard);
    ~AnswerWait();
    AnswerWait(const AnswerWait&) = delete;
    AnswerWait& operator=(const AnswerWait&) = delete;

    // What is still to come is given up on after `seconds` from now.
    void limitTo(int seconds);
    // The next result, as PQgetResult gives it.
    pg_result* next();
    // The answer to the text just sent (`sent`: whether sending went through) as PQexec gives
    // it: the failure where a statement failed, else the last statement's result; null when
    // nothing could be sent.
    pg_result* answer(bool sent);

    // What the operator is told of an exchange whose wait they stopped.
    static QString stoppedText();

private:
    pg_conn* m_conn;
    ExchangeGuard& m_guard;
    std::optional<WaitLimit> m_limit;
    WatchedWait m_watched;
    bool& m_stopped;
    bool& m_silent;
};

} // namespace db
