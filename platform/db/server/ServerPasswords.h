#pragma once

#include <QString>

namespace db {

// Passwords of database roles that the operator typed at log-in, or wrote into a set's URI,
// kept in memory for this program's run and never written anywhere. libpq's own ways (the
// server's rules, ~/.pgpass, pg_service.conf) come first; a typed one serves only where the
// server asked and libpq had none.
namespace ServerPasswords {

void remember(const QString& uri, const QString& password);
// The set's name as the program keeps, writes and shows it: a password written in a server
// URI is taken out of it and remembered for the name without it.
QString keptFrom(const QString& setName);
// The password typed for `uri`, or an empty string.
QString forSet(const QString& uri);
// Whether the last connection to `uri` failed for want of a password.
bool wasAskedFor(const QString& uri);
void setAskedFor(const QString& uri, bool asked);

} // namespace ServerPasswords

} // namespace db
