#include "platform/db/server/LostCommit.h"

#include "platform/db/WriteKeys.h"

namespace db::LostCommit {

QByteArray question(const QString& key, qint64 writerLock)
{
    const QByteArray status = key.isEmpty() ? QByteArrayLiteral("SELECT 'unknown'")
                                            : "SELECT CASE WHEN (" + WriteKeys::storedRead(key).toLatin1()
                                                  + ") > 0 THEN 'committed' ELSE 'aborted' END";
    // A transaction still ending on the server holds the writers' lock: once the lock is free,
    // it has committed or been undone.
    return "BEGIN; SELECT pg_advisory_xact_lock(" + QByteArray::number(writerLock) + "); " + status + "; ROLLBACK";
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
