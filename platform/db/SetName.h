#pragma once

#include <QList>
#include <QString>

namespace db {

// An account set is named by a file path or by a PostgreSQL connection URI. A name that
// starts with "postgresql://" or "postgres://" names a server set; anything else is a file (a
// file that truly has such a name is reached as "./postgresql:...").
namespace SetName {

bool isServer(const QString& name);
// Whether `name` names a file set and no longer leads to a file (moved, renamed or deleted).
bool fileGone(const QString& name);

// What a server URI names, as libpq reads it (options after "?" included); blank where the
// URI leaves a part to libpq's defaults, and all blank for a name libpq cannot read.
struct ServerParts {
    QString host;
    QString port;
    QString database;
    QString role;
};
ServerParts partsOf(const QString& uri);
// The URI for a server, port, database and role; blank parts are left to libpq's defaults.
QString serverUri(const QString& host, const QString& port, const QString& database, const QString& role);
// The same, keeping every other option of the server URI `current` (its TLS settings, say),
// but never a password written in it.
QString withServer(const QString& current, const QString& host, const QString& port, const QString& database,
                   const QString& role);
// A server and its port, blank where left to libpq's defaults.
struct Server {
    QString host;
    QString port;
};
// The servers a server URI names, in the order libpq tries them: one, or a primary and the
// standbys that may take its place. One blank server for a URI that names none.
QList<Server> serversOf(const QString& uri);
// The same as withServer for several servers: with more than one, a URI libpq reads as a list
// of servers to be tried in turn until one takes writes ("target_session_attrs=read-write"),
// so the program reaches whichever of them is the primary now. With one, withServer's URI.
QString withServers(const QString& current, const QList<Server>& servers, const QString& database,
                    const QString& role);
// The value a server URI gives libpq's option `keyword` (beside host, port, database, role
// and password), or "" when it gives none.
QString optionOf(const QString& uri, const QString& keyword);
// The database a server URI names ("" when it names none).
QString databaseOf(const QString& uri);
// The same URI naming another database on the same server, with the same role and options.
QString withDatabase(const QString& uri, const QString& database);
// Whether a server URI holds a password after its role ("role:password@") with a "/" or "@"
// not written as %2F or %40, which libpq reads as part of the server or the database, or a
// password, after the role or as the "password" option, with a "?" or "&" that makes the name
// one libpq cannot read.
bool hasMiswrittenPassword(const QString& name);
// The same URI with `role` as its database user, keeping every other option but a password.
QString withRole(const QString& uri, const QString& role);
// The name as it may be kept and shown: a server URI without a password written in it (after
// the role, "role:password@", or as its "password" option), rebuilt from what libpq reads in
// it; that password goes into `password`. A miswritten password is cut out and not returned.
// Any other name is returned as it stands.
QString withoutPassword(const QString& name, QString* password = nullptr);

} // namespace SetName

} // namespace db
