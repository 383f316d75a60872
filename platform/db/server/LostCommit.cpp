#include "platform/db/server/LostCommit.h"

#include "platform/db/WriteKeys.h"

namespace db::LostCommit {

namespace {

// How a spent key is told from a write's: no bill has this id.
constexpr int kSpent = -1;

} // namespace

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
