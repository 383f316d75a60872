#include "platform/db/server/LostCommit.h"

#include "platform/db/WriteKeys.h"

namespace db::LostCommit {

QByteArray question(const QString& key, const QByteArray& writersTurn, int lockWaitSeconds)
{
    const QByteArray status = key.isEmpty() ? QByteArrayLiteral("SELECT 'unknown'")
                                            : "SELECT CASE WHEN (" + WriteKeys::storedRead(key).toLatin1()
                                                  + ") > 0 THEN 'committed' ELSE 'aborted' END";
    // A transaction still ending on the server holds the writers' lock: once the lock is free,
    // it has committed or been undone. The statements of one text run as one transaction of
    // their own, which the server ends however they end, refused or not: the connection is
    // outside any transaction after the question, and the lock let go.
    return "SELECT set_config('lock_timeout', '" + QByteArray::number(lockWaitSeconds) + "s', true); "
           + writersTurn + "; " + status;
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
