#pragma once

#include <QByteArray>

#include <algorithm>

namespace db {

// How long one connection lets the server work on a statement, by the work under way, and how
// long it waits for the server's answer before it takes a silent connection (a stalled router or
// relay) for a lost one.
//
// An operator's report, and any read outside a write, may run long but not for ever; a statement
// of a write (a save, 审核, 删除) is short work, though it may wait for another writer's turn
// first; costing, closing and whole-set copies and upkeep (LongWork) run longer. Reads a clerk's
// window waits on (ShortWait), the layout's columns and the commit itself take a moment on any
// server: their answers are waited for a few seconds. A clerk's save thus gives up on a stall
// within about 20 seconds: the statements' limit and a little more, or the commit's, the new
// connection's and the question of what became of the commit together. A new bill's statements
// go with its commit, so one that stalls once they went out waits both: about 35 seconds.
class ServerLimits {
public:
    static constexpr int kReportSeconds = 600;
    static constexpr int kWriteStatementSeconds = 15;
    static constexpr int kLongWorkSeconds = 3600;
    // Waited for a statement's answer beyond the server's own limit.
    static constexpr int kGraceSeconds = 5;
    // An answer that takes the server a moment.
    static constexpr int kShortAnswerSeconds = 5;
    // Opening the connection again.
    static constexpr int kReconnectSeconds = 10;
    // What each of the `servers` a set's name lists (a primary and its standby) is given to take
    // the connection before the next is tried: together no longer than one server alone, so a
    // primary whose machine is dead costs a few seconds before its standby is reached.
    static constexpr int connectSeconds(int servers) { return servers > 1 ? std::max(2, kReconnectSeconds / servers) : kReconnectSeconds; }

    // A limit of `seconds` as the server's statement_timeout setting takes it.
    static QByteArray timeoutText(int seconds);

    void setLongWork(bool on) { m_longWork += on ? 1 : -1; }
    void setShortWait(bool on) { m_shortWait += on ? 1 : -1; }

    // While the transaction commits, and what became of a commit whose answer was lost is
    // learned: the server answers each step in a moment.
    class Committing {
    public:
        explicit Committing(ServerLimits& limits) : m_limits(limits) { ++m_limits.m_committing; }
        ~Committing() { --m_limits.m_committing; }
        Committing(const Committing&) = delete;
        Committing& operator=(const Committing&) = delete;

    private:
        ServerLimits& m_limits;
    };

    // The server's limit for the session's statements, and for one now due in a write (`writing`)
    // or not.
    int sessionSeconds() const;
    int statementSeconds(bool writing) const;
    // How long the answer to that statement is waited for.
    int answerSeconds(bool writing) const;

private:
    int m_longWork = 0;
    int m_shortWait = 0;
    int m_committing = 0;
};

} // namespace db
