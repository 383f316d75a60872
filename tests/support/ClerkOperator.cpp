/*
 * Adds a clerk through the owner's connection and opens a second one in the clerks' role for the
 * operator to work on. One password hash, made at construction, goes into the user row and into
 * each log-in. The clerks' connection is not logged in until logInWith has run.
 */
#include "tests/support/ClerkOperator.h"

#include "common/PasswordHash.h"
#include "tests/support/OperatorLogIn.h"

#include <stdexcept>

namespace testing_support {

namespace {

const QString kName = QStringLiteral("仓管员");
const QString kPassword = QStringLiteral("仓库2024");

} // namespace

ClerkOperator::ClerkOperator(db::Connection& owner, const QString& set)
    : m_owner(owner), m_clerks(set), m_stored(password::hash(kPassword))
{
    QString error;
    m_connection = db::Connection::open(m_clerks.set(), &error);
    if (!m_connection)
        throw std::runtime_error(error.toStdString());
    m_owner.execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (?, ?, ?, 0)"),
                    {kId, kName, m_stored});
}

QString ClerkOperator::name()
{
    return kName;
}

QString ClerkOperator::password()
{
    return kPassword;
}

void ClerkOperator::mayOnlyRead(const QStringList& tables)
{
    // The quotes make the server take the role's name exactly as spelled; SELECT is not revoked.
    m_owner.execute(QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %1 FROM \"%2\"")
                        .arg(tables.join(QStringLiteral(", ")), m_clerks.name()));
}

void ClerkOperator::logInWith(const QList<int>& rights)
{
    // The rights are stored first, so that a log-in that reads them finds them.
    for (int right : rights)
        m_owner.execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, ?)"), {kId, right});
    logInOn(*m_connection);
}

void ClerkOperator::logInOn(db::Connection& other) const
{
    logInThroughFunctions(other, kId, m_stored, kPassword);
}

} // namespace testing_support
