#pragma once

#include "app/accountset/AccountSetFiles.h"

#include <QString>

namespace db { class Connection; }

// A full copy of a server set kept in a new database beside it on the same server: where a
// carry-forward keeps the set as it was before the trim, when the role may make databases.
namespace DatabaseCopy {

// The name proposed for the copy of the set `c` taken at the end of `year`:
// "<database>_<year>backup", in lower case.
QString proposedName(db::Connection& c, int year);
// Why the copy cannot be made under `name`: the name itself, or a database of that name
// exists already (it is never replaced). Empty when it can.
QString refusal(db::Connection& c, const QString& name);
// Makes the database `name` on the server of the set `uri` and copies the whole set into it,
// as of one moment, in one transaction, checking every table's row count, and gives the copy's
// clerks' role (`<name>_clerk`, where there is one) its rights in it. On any failure the
// new database is dropped again. On success the message names the copy and the name that
// opens it at the log-in.
AccountSetFiles::Result make(const QString& uri, const QString& name);

} // namespace DatabaseCopy
