/*
 * Creates a log-in role on the shared server and takes it away again with its rights. Work on the
 * server as a whole goes through serverAdministrator(), work inside one set through
 * administered(). m_sets links the two halves: a set noted there by letInto or hasRightsIn is
 * cleared of the role's rights before the role is dropped.
 */
#include "tests/support/ServerRole.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/UniqueName.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// The set at `uri`, as the server's administrator.
db::ConnectionPtr administered(const QString& uri)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(db::SetName::withRole(uri, QStringLiteral("postgres")), &error);
    if (!c)
        throw std::runtime_error(error.toStdString());
    return c;
}

} // namespace

ServerRole::ServerRole(const QString& name) : m_name(name)
{
    if (m_name.isEmpty())
        m_name = uniqueName(QStringLiteral("clerk_"));
    serverAdministrator().executeScript(
        QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB NOSUPERUSER").arg(db::Connection::quoteName(m_name)));
}

ServerRole::~ServerRole()
{
    const QString role = db::Connection::quoteName(m_name);
    try {
        // PostgreSQL refuses to drop a role that still has rights or objects somewhere, and DROP
        // OWNED reaches only the database it runs in, hence one connection a set. A set whose
        // database is already gone is passed over.
        for (const QString& set : std::as_const(m_sets))
            if (serverAdministrator().scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"),
                                             {db::SetName::databaseOf(set)}).isValid())
                administered(set)->executeScript(QStringLiteral("DROP OWNED BY %1").arg(role));
        serverAdministrator().executeScript(QStringLiteral("DROP ROLE %1").arg(role));
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the whole test program, so the failure is
        // reported to gtest instead.
        ADD_FAILURE() << "dropping the role " << m_name.toStdString() << " failed: " << e.what();
    }
}

void ServerRole::letInto(const QString& uri)
{
    // The grants cover the tables, sequences and functions present now; ones created later need
    // another call.
    administered(uri)->executeScript(
        QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1; "
                       "GRANT USAGE ON SCHEMA api TO %1; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA api TO %1")
            .arg(db::Connection::quoteName(m_name)));
    m_sets << uri;
}

void ServerRole::actAsOwner()
{
    serverAdministrator().executeScript(
        QStringLiteral("GRANT %1 TO %2").arg(db::Connection::quoteName(ownerRole()), db::Connection::quoteName(m_name)));
}

} // namespace testing_support
