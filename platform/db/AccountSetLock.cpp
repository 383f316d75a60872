/*
 * Passes claims on to the server or the file implementation, depending on the set's path, and
 * keeps one callback per process for lost claims. setOnLost() replaces that callback and
 * tellLost() runs it, with one mutex guarding the access to it.
 */
#include "platform/db/AccountSetLock.h"

#include "platform/db/DbError.h"
#include "platform/db/file/FileClaim.h"
#include "platform/db/server/ServerClaim.h"
#include "platform/db/SetName.h"

#include <mutex>

namespace db {

namespace {

std::mutex& lostMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& onLostCall()
{
    static std::function<void()> call;
    return call;
}

} // namespace

std::unique_ptr<AccountSetLock> AccountSetLock::take(const QString& setPath, Kind kind, QString* error)
{
    if (SetName::isServer(setPath))
        return ServerClaim::take(setPath, kind, error);
    return FileClaim::take(setPath, kind, error);
}

std::unique_ptr<AccountSetLock> AccountSetLock::takeOrThrow(const QString& setPath, Kind kind)
{
    QString refusal;
    std::unique_ptr<AccountSetLock> claim = take(setPath, kind, &refusal);
    if (!claim)
        throw DbError(refusal);
    return claim;
}

QString AccountSetLock::lockFilePath(const QString& setPath)
{
    return FileClaim::lockFilePath(setPath);
}

bool AccountSetLock::heldAloneElsewhere(const QString& setPath)
{
    // For a server set the answer is false and FileClaim is not asked.
    return !SetName::isServer(setPath) && FileClaim::heldAloneElsewhere(setPath);
}

void AccountSetLock::setOnLost(std::function<void()> onLost)
{
    const std::lock_guard<std::mutex> guard(lostMutex());
    onLostCall() = std::move(onLost);
}

void AccountSetLock::tellLost()
{
    // Copied under the mutex but run after its release, so the callback may call setOnLost()
    // itself without a deadlock.
    std::function<void()> call;
    {
        const std::lock_guard<std::mutex> guard(lostMutex());
        call = onLostCall();
    }
    if (call)
        call();
}

} // namespace db
