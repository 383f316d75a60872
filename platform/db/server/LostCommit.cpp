#include "platform/db/server/LostCommit.h"

#include "platform/db/WriteKeys.h"

#include <QRegularExpression>

namespace db::LostCommit {

namespace {

// How a spent key is told from a write's: no bill has this id.
constexpr int kSpent = -1;
// How long the end of a session is waited for; the question after it waits for the rest.
constexpr int kEndingWaitMs = 1000;

} // namespace

QByteArray ending(const Session& session)
{
    // The time as the server wrote it holds digits, the date's and time's marks and the offset
    // from UTC only, which the cast reads whatever the asking session's time zone. A session
    // still running what it was sent is left to end it: the question waits for its transaction.
    // One that waits for its program (idle, or stalled half-way through a batch or an answer)
    // waits for one that gave up on it.
    static const QRegularExpression serverTime(QStringLiteral("^[0-9][0-9 :.+-]*$"));
    if (session.pid <= 0 || !serverTime.match(session.started).hasMatch())
        return {};
    return "SELECT count(pg_terminate_backend(a.pid, " + QByteArray::number(kEndingWaitMs)
           + ")) FROM pg_stat_activity AS a WHERE a.pid = " + QByteArray::number(session.pid)
           + " AND a.backend_start = CAST('" + session.started.toLatin1()
           + "' AS timestamptz) AND (a.state <> 'active' OR a.wait_event_type = 'Client')";
}

QByteArray question(const QString& key, int lockWaitSeconds)
{
    // The key holds only letters, digits and dashes. The insert waits for a transaction still
    // ending that stored the key, and stores it spent where that was undone or never came. The
    // statements of one text run as one transaction of their own, which the server ends however
    // they end, refused or not: the connection is outside any transaction after the question.
    const QByteArray quoted = "'" + key.toLatin1() + "'";
    return "SELECT set_config('lock_timeout', '" + QByteArray::number(lockWaitSeconds) + "s', true); INSERT INTO "
           + WriteKeys::table().toLatin1() + " (fkey, fbill) VALUES (" + quoted + ", " + QByteArray::number(kSpent)
           + ") ON CONFLICT (fkey) DO NOTHING; SELECT CASE WHEN fbill IS NOT DISTINCT FROM " + QByteArray::number(kSpent)
           + " THEN 'aborted' ELSE 'committed' END FROM " + WriteKeys::table().toLatin1() + " WHERE fkey = " + quoted;
}

Connection::Statement call(const QString& key)
{
    return {QStringLiteral("SELECT api.settled_write(?)"), {key}};
}

Outcome outcome(const QByteArray& answer)
{
    if (answer == "committed")
        return Outcome::Committed;
    if (answer == "aborted")
        return Outcome::Undone;
    return Outcome::Unknown;
}

} // namespace db::LostCommit
