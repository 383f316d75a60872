#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QString>

namespace db {

// The roles a server set is worked in. The role that owns the set's database alone changes the
// set's structure (makes, restores, compacts, carries forward and upgrades it) and writes its
// rows with its table rights; the clerks' role, "<database>_clerk", reads the rows and writes
// them only through the program's functions (schema api), which check the operator's rights;
// a superuser is never used.
namespace ServerRoles {

// The owner of the set's database, where the role of `c` is not it nor acts with its rights,
// and that role; both empty on a file set and for the owner.
struct Owner {
    QString name;
    QString current;
};
Owner ownerOf(Connection& c);
// Why the role of `c` may not do `command`, which changes the set's structure: it is not the
// owner of the set's database, nor acts with the owner's rights. The refusal names the owner.
// Empty on a file set and for the owner.
QString ownerRefusal(Connection& c, const QString& command);
// Why the role of `c` may not do `command`, work on the whole set that a server set keeps for
// its owner (costing, the stock's adjustment, the users and their rights, the set's parameters,
// numbering and print layouts, backup): the clerks' role reads what it needs of the set and
// changes it only through the set's functions. The refusal names the owner. Empty on a file set
// and for the owner.
QString ownersWorkRefusal(Connection& c, const QString& command);
// Whether the role of `c` may call the set's function api.`function` now: the set has it, and
// the role may use its schema and run it. Asked without naming it, as the server refuses a name
// looked up in a schema the role may not use. Throws DbError.
bool mayCall(Connection& c, const QString& function);
// Why the program does not log in to a set as the role of `c`: it is a superuser, may make and
// grant roles (CREATEROLE), or is a role that reads or writes the server's files or runs its
// programs, or can become one of these through any chain of membership; any of them can take
// the owner's rights or the server's. The refusal names the role it can become and the role
// through which, and says which roles to make instead. The owner of the set's database is
// refused while it lacks the server's roles pg_signal_backend and pg_read_all_stats, with which
// the set's functions end a clerk's session that holds the writers' turn past its bound: the
// refusal names those it lacks and the GRANT that gives them; and while the set's database lacks
// the administrator's bounds on what the clerks keep on the server's disk (clerks-bounds.sql: no
// large objects, no tables, few temporary objects), naming those it lacks and the script. Empty
// on a file set and for any other role.
QString loginRefusal(Connection& c);
// The same in two halves, so that the read goes among others (queryAll): the read of the
// role, on a server only, and the refusal its answer gives.
Connection::Statement loginRoleRead();
QString loginRefusalFrom(const Recordset& role);
// Why the role of `c`, not the owner of the set's database, cannot do a clerk's work: it lacks
// a right the owner's log-in gives the clerks' role (the use of the set's schema, reading its
// tables, calling its functions and the program's). Names a few of them and the owner. Empty
// on a file set, for the owner, and where it lacks none.
QString rightsRefusal(Connection& c);
// The clerks' role of the database `database`.
QString clerkRole(const QString& database);
// Where the role of `c` owns the set's database and the clerks' role exists: gives the clerks'
// role just what a clerk's work needs, on all the set holds and on all the owner adds to it
// later (the use of the set's schema; reading every table, but on the users' table not the
// password verifiers; calling the set's functions and the program's), and takes away every
// other right the owner gave it (writing the tables, the sequences, as earlier programs gave);
// and makes their views that keep what goods cost anew (keepCostFromClerks). Does nothing where
// the clerks hold just that already and their views stand as the tables do. Throws DbError.
void letClerksIn(Connection& c);
// The same in two halves: the read of whether the clerks' rights differ, on a server only,
// and the grants and revokes its answer calls for, where the role of `c` has made nothing since
// the read but what its default rights reach.
Connection::Statement clerksRightsRead();
void letClerksIn(Connection& c, const Recordset& differing);
// Where the set of `c` has the program's functions: makes the views that keep what goods cost
// from the clerks who may not see it (a schema named as the clerks' role) anew from the set's
// tables and views as they stand, and lets the clerks' role read them. For the owner's role;
// nothing on a file.
void keepCostFromClerks(Connection& c);
// The expression that sets the search path of a session: the clerks' views first for the
// clerks' role and the roles it is granted to, the set's schema alone for the owner.
QByteArray readingPath();
// Drops those views, where the set of `c` has them: before the set's views they stand on change.
void dropCostMask(Connection& c);
// The read of every privilege the role `role` holds on the set (its schemas public and api,
// their tables, columns, sequences and functions, and the owner's default rights for what it
// makes later), granted to it, to PUBLIC or to any role it is a member of, and ownership
// where it can become an owner: kind, object, privilege and the role it comes through. For
// the clerks' role it holds SELECT, USAGE on the schemas and EXECUTE alone.
Connection::Statement privilegesRead(const QString& role);

} // namespace ServerRoles

} // namespace db
