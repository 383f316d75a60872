/*
 * Collects libpq's results for one exchange, waiting on the socket itself so that a time limit or
 * a person can cut the wait short. A stop shuts the socket down instead of leaving the loop, so
 * libpq meets a lost connection and reports it as a result. answer() reads until null, which libpq
 * requires before it accepts another command.
 */
#include "platform/db/server/AnswerWait.h"

#include <libpq-fe.h>

#include <poll.h>
#include <sys/socket.h>

namespace db {

AnswerWait::AnswerWait(PGconn* conn, int seconds, bool& stopped, bool& silent, ExchangeGuard& guard)
    : m_conn(conn), m_guard(guard), m_stopped(stopped), m_silent(silent)
{
    m_guard.refuseNested();
    m_stopped = false;
    m_silent = false;
    limitTo(seconds);
}

AnswerWait::~AnswerWait()
{
    m_silent = m_silent || m_limit->passed();
}

void AnswerWait::limitTo(int seconds)
{
    // An expiry of the old limit is noted before that limit is dropped, or the new one would hide
    // it.
    m_silent = m_silent || (m_limit && m_limit->passed());
    m_limit.reset();
    m_limit.emplace(PQsocket(m_conn), seconds);
}

PGresult* AnswerWait::next()
{
    const ExchangeGuard::Waiting waiting(m_guard);
    while (PQisBusy(m_conn)) {
        if (m_watched.forSocket(PQsocket(m_conn), POLLIN) == WatchedWait::End::Stopped) {
            m_stopped = true;
            ::shutdown(PQsocket(m_conn), SHUT_RDWR);
        }
        if (PQconsumeInput(m_conn) == 0)
            break;
    }
    return PQgetResult(m_conn);
}

PGresult* AnswerWait::answer(bool sent)
{
    if (!sent)
        return nullptr;
    PGresult* kept = nullptr;
    while (PGresult* result = next()) {
        // The first fatal error outlasts whatever follows; otherwise each newer result replaces
        // the one before, which is cleared here.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(result);
            continue;
        }
        PQclear(kept);
        kept = result;
    }
    return kept;
}

QString AnswerWait::stoppedText()
{
    return QStringLiteral("已按“取消”，不再等待数据库服务器的回答，这一步没有完成。网络或数据库服务器可能很慢，"
                          "也可能出了故障：请稍后再试；如果一直如此，请检查网络和数据库服务器。");
}

} // namespace db
