/*
 * Takes the right to run the advisory lock functions from PUBLIC in one database and grants it to
 * the owner's role, then reverses both on destruction. The administrator's connection and the list
 * of functions are kept from construction for that reversal.
 */
#include "tests/support/KeptLockFunctions.h"

#include "platform/db/SetName.h"
#include "tests/support/AccountSetFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace testing_support {

KeptLockFunctions::KeptLockFunctions(const QString& set)
{
    QString error;
    m_administrator = db::Connection::open(db::SetName::withDatabase(QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER")),
                                                                      db::SetName::databaseOf(set)),
                                           &error);
    if (!m_administrator)
        throw std::runtime_error(error.toStdString());
    // Written with argument types, because several of these functions share a name and GRANT must
    // tell them apart.
    m_functions = m_administrator->texts(
        QStringLiteral("SELECT string_agg(oid::regprocedure::text, ', ' ORDER BY oid) FROM pg_proc "
                       "WHERE pronamespace = 'pg_catalog'::regnamespace AND proname LIKE 'pg%advisory%'")).value(0);
    // Each signature holds one opening parenthesis, so counting them counts the functions. This
    // runs before any right is changed.
    if (m_functions.count(QLatin1Char('(')) != 21)
        throw std::runtime_error("the server's advisory lock functions are not the 21 this test knows: "
                                 + m_functions.toStdString());
    m_administrator->executeScript(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC; GRANT EXECUTE ON FUNCTION %1 TO %2")
                                       .arg(m_functions, ownerRole()));
}

KeptLockFunctions::~KeptLockFunctions()
{
    try {
        m_administrator->executeScript(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO PUBLIC; REVOKE EXECUTE ON FUNCTION %1 FROM %2")
                                           .arg(m_functions, ownerRole()));
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the whole run, so it is reported as a test
        // failure instead.
        ADD_FAILURE() << "giving the lock functions back failed: " << e.what();
    }
}

} // namespace testing_support
