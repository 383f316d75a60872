#pragma once

#include "platform/db/Connection.h"

// The schema `api` of a server set: the functions through which the set is written, run with
// the rights of the set's owner (schema/server/api-*.sql). A file set has none.
namespace schema::ApiSchema {

// The read of what the set has: which functions, and whether the role may install them.
db::Connection::Statement stateRead();
// Whether the answer to stateRead() calls for installing the functions anew: they are missing
// or others than this program's, and the role owns the set's database.
bool needsInstall(const db::Recordset& state);
// Whether the answer to stateRead() found the functions of this program in place.
bool isCurrent(const db::Recordset& state);
// Whether the answer to stateRead() found another program's functions, earlier or later, which
// the role may not install anew: this program cannot work through them.
bool isOthers(const db::Recordset& state);
// Makes the schema anew with this program's functions, in a transaction (a savepoint inside
// the caller's). Only the owner of the set's database. Throws db::DbError.
void install(db::Connection& c);

} // namespace schema::ApiSchema
