/*
 * Builds a temporary shop on a server and takes it down again. The administrator's connection
 * makes the roles and the database, the owner's fills it with books and lets the clerks in, and
 * clerkSet then names the same database under the clerks' role. The order matters, since each step
 * logs in as, or grants to, what an earlier one made.
 */
#include "ServerShop.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/server/SharedConnections.h"

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

void giveAdministratorPassword(db::Connection& c, const QString& password)
{
    c.execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusertype = 1"), {password::hash(password)});
}

namespace {

// The roles' password, kept in the password file as a shop keeps it.
const QString kRolePassword = QStringLiteral("shop-Bench-7");

} // namespace

// The process id in the database name keeps runs at the same time apart. The role names derive
// from m_database, so it has to stay declared before them.
ServerShop::ServerShop(const QString& server, const GenerateOptions& books, const QString& password)
    : m_admin(db::Connection::open(server)), m_database(QStringLiteral("pelvan_clerk_%1").arg(QCoreApplication::applicationPid())),
      m_owner(m_database + QStringLiteral("_owner")), m_clerk(db::ServerRoles::clerkRole(m_database))
{
    if (!m_admin)
        throw std::runtime_error("cannot reach the server");
    // Comes before the owner's first log-in, which finds its password through PGPASSFILE.
    m_passwords.emplace(*m_admin, QStringList{m_owner, m_clerk}, kRolePassword);
    // Sent by itself, as PostgreSQL refuses CREATE DATABASE inside a transaction block.
    m_admin->executeScript(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_database, m_owner));
    // The administrator's step the owner's log-in requires, as a shop's server has it.
    m_admin->executeScript(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1").arg(m_owner));
    const QString ownerSet = db::SetName::withRole(db::SetName::withDatabase(server, m_database), m_owner);
    QString error;
    if (!AccountSetGenerator::generate(ownerSet, books, &error))
        throw std::runtime_error(error.toStdString());
    const db::ConnectionPtr owner = db::Connection::open(ownerSet);
    db::ServerRoles::letClerksIn(*owner);
    giveAdministratorPassword(*owner, password);
    m_clerkSet = db::SetName::withRole(ownerSet, m_clerk);
}

ServerShop::~ServerShop()
{
    db::SharedConnections::closeAll();
    try {
        // FORCE ends sessions still open in the database. It goes before the roles, because
        // PostgreSQL will not drop a role that owns a database.
        m_admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        m_admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1; DROP ROLE IF EXISTS %2").arg(m_clerk, m_owner));
    } catch (const db::DbError& e) {
        // Reported and not thrown on, since an exception leaving a destructor ends the program.
        std::fprintf(stderr, "cannot drop %s: %s\n", m_database.toUtf8().constData(), e.message().toUtf8().constData());
    }
}
