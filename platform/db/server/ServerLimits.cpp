/*
 * Derives time limits from counters of the work under way, so overlapping scopes of one kind add
 * up.
 */
#include "platform/db/server/ServerLimits.h"

namespace db {

QByteArray ServerLimits::timeoutText(int seconds)
{
    return "'" + QByteArray::number(seconds) + "s'";
}

int ServerLimits::sessionSeconds() const
{
    return m_longWork > 0 ? kLongWorkSeconds : kReportSeconds;
}

int ServerLimits::statementSeconds(bool writing) const
{
    return writing && m_longWork == 0 ? kWriteStatementSeconds : sessionSeconds();
}

int ServerLimits::answerSeconds(bool writing) const
{
    // A commit takes the short wait even during long work; otherwise an ordinary write waits 15 +
    // 5 = 20 seconds.
    if (m_committing > 0 || (m_shortWait > 0 && m_longWork == 0 && !writing))
        return kShortAnswerSeconds;
    return statementSeconds(writing) + kGraceSeconds;
}

} // namespace db
