#pragma once

#include <QString>

namespace db {

class Connection;

// Databases beside an account set on its server, made and dropped over the set's connection
// with the rights of the role it connects as.
namespace ServerDatabase {

// Why `name` cannot be a new database's name exactly as written; empty when it can.
QString nameProblem(const QString& name);
// Why the role of `c` may not make databases; empty when it may.
QString createRefusal(Connection& c);
bool exists(Connection& c, const QString& name);
// `c` is a server set's connection, outside any transaction. Throw DbError.
void create(Connection& c, const QString& name);
void drop(Connection& c, const QString& name);

} // namespace ServerDatabase

} // namespace db
