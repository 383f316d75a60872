#pragma once

#include <QString>

namespace db {

// Passwords of database roles that the operator typed at log-in, kept in memory for this
// program's run and never written anywhere. libpq's own ways (the server's rules, ~/.pgpass,
// pg_service.conf) come first; these serve only where the server asked and libpq had none.
namespace ServerPasswords {

void remember(const QString& uri, const QString& password);
// The password typed for `uri`, or an empty string.
QString forSet(const QString& uri);
// Whether the last connection to `uri` failed for want of a password.
bool wasAskedFor(const QString& uri);
void setAskedFor(const QString& uri, bool asked);

} // namespace ServerPasswords

} // namespace db
