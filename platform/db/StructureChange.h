#pragma once

#include <QString>

#include <functional>

namespace db {

class Connection;

// A change of the set's tables or views (a bill layout's new columns and view, a class's table,
// a field's column) takes locks that wait for every report and save under way on those tables,
// and every save that comes later waits behind it. On a server it therefore waits for them only
// briefly, lets the saves through and tries again a few times; then it gives up, changing
// nothing, and says who else works in the set. A file's writers take turns anyway.
namespace StructureChange {

// Runs `work` in a transaction of its own, named `command` for the operator; on a server, again
// where it could not take its locks in time. Throws the last failure, as a DbError.
void run(Connection& c, const QString& command, const std::function<void()>& work);

} // namespace StructureChange

} // namespace db
