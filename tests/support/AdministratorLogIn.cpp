/*
 * Gives the administrator's row a verifier for one fixed password, opens a connection as the
 * clerks' role and proves that password to the set's functions on it.
 */
#include "tests/support/AdministratorLogIn.h"

#include "common/PasswordHash.h"
#include "tests/support/OperatorLogIn.h"

#include <stdexcept>

namespace testing_support {

namespace {

const QString kPassword = QStringLiteral("管理2024");

// One verifier for the run: hashing takes a while by design.
const QString& stored()
{
    static const QString verifier = password::hash(kPassword);
    return verifier;
}

} // namespace

AdministratorLogIn::AdministratorLogIn(db::Connection& owner, const QString& set) : m_clerks(set)
{
    // Goes through the owner's connection, as the clerks' role may only read the tables, and comes
    // before the log-in that relies on it.
    owner.execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fuserid = ?"), {stored(), kId});
    QString error;
    m_connection = db::Connection::open(m_clerks.set(), &error);
    if (!m_connection)
        throw std::runtime_error(error.toStdString());
    logInOn(*m_connection);
}

void AdministratorLogIn::logInOn(db::Connection& other)
{
    logInThroughFunctions(other, kId, stored(), kPassword);
}

} // namespace testing_support
