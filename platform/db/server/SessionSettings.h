#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// The settings every session of the program starts with, sent as the server's startup options
// (libpq's "options", "-c name=value"): they cost no exchange, and neither a role's nor a
// database's own settings (ALTER ROLE ... SET) can change what the program does.
namespace SessionSettings {

struct Limits {
    int lockWaitSeconds;
    int idleInTransactionSeconds;
    int statementSeconds;
    int probeIdleSeconds;
    int probeIntervalSeconds;
    int probes;
    int unansweredMs;
};

// The options for a session of the set `uri`; the URI's own options go first, so that these win.
QByteArray startupOptions(const QString& uri, bool readOnly, const Limits& limits);

// What a user report's transaction sets besides: a limit on the temporary files its query
// writes on the server, where the server lets the role set one (a superuser's setting, which
// the server's administrator may grant); elsewhere nothing, without a word.
QByteArray reportLimits();

} // namespace SessionSettings

} // namespace db
