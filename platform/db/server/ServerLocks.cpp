#include "platform/db/server/ServerLocks.h"

namespace db::ServerLocks {

namespace {

// Every program that writes the set takes this lock first, inside its transaction, so that
// writers take turns as they do on a file; those that write alongside one another share it,
// and take their turns at the end (kClosingTurn). The server lets go of both when the
// transaction ends. The set's functions (api-02-claims.sql) use the same keys.
constexpr qint64 kWriterLock = 0x50656c76616e;
constexpr qint64 kClosingTurn = 0x50656c76616f;
constexpr qint64 kPresence = 0x50726573;
constexpr qint64 kCosting = 0x4669666f;

QByteArray call(const char* function, qint64 key)
{
    return "SELECT " + QByteArray(function) + "(" + QByteArray::number(key) + ")";
}

qint64 keyOf(AccountSetLock::Kind kind)
{
    return kind == AccountSetLock::Kind::Costing ? kCosting : kPresence;
}

// How the set's functions name the claims.
QString nameOf(AccountSetLock::Kind kind)
{
    switch (kind) {
    case AccountSetLock::Kind::Shared: return QStringLiteral("shared");
    case AccountSetLock::Kind::Exclusive: return QStringLiteral("alone");
    case AccountSetLock::Kind::Costing: break;
    }
    return QStringLiteral("costing");
}

} // namespace

QByteArray writersTurn(bool alongside, Way way)
{
    if (way == Way::Functions)
        return alongside ? QByteArrayLiteral("SELECT api.take_turn(true)") : QByteArrayLiteral("SELECT api.take_turn(false)");
    return call(alongside ? "pg_advisory_xact_lock_shared" : "pg_advisory_xact_lock", kWriterLock);
}

QByteArray closingTurn(Way way)
{
    return way == Way::Functions ? QByteArrayLiteral("SELECT api.take_closing_turn()") : call("pg_advisory_xact_lock", kClosingTurn);
}

namespace {

// A claim's statement: the set's function `function` with the claim's name, or the server's own
// (`sharedLock` or `lock`) with its key.
Connection::Statement claimCall(AccountSetLock::Kind kind, Way way, const char* function, const char* sharedLock, const char* lock)
{
    if (way == Way::Functions)
        return {QStringLiteral("SELECT api.%1(?)").arg(QLatin1String(function)), {nameOf(kind)}};
    return {QStringLiteral("SELECT %1(?)").arg(QLatin1String(kind == AccountSetLock::Kind::Shared ? sharedLock : lock)), {keyOf(kind)}};
}

} // namespace

Connection::Statement claim(AccountSetLock::Kind kind, Way way)
{
    return claimCall(kind, way, "claim", "pg_try_advisory_lock_shared", "pg_try_advisory_lock");
}

Connection::Statement release(AccountSetLock::Kind kind, Way way)
{
    return claimCall(kind, way, "release", "pg_advisory_unlock_shared", "pg_advisory_unlock");
}

QByteArray releaseAll(Way way)
{
    return way == Way::Functions ? QByteArrayLiteral("SELECT api.release_all()") : QByteArrayLiteral("SELECT pg_advisory_unlock_all()");
}

qint64 listedKey(AccountSetLock::Kind kind)
{
    return keyOf(kind) & 0xffffffff;
}

} // namespace db::ServerLocks
