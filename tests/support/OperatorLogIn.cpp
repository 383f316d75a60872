/*
 * Logs an operator in by proving a key derived from the password, and keeps derived keys for the
 * life of the test process.
 */
#include "tests/support/OperatorLogIn.h"

#include "common/PasswordHash.h"
#include "platform/db/server/OperatorProof.h"

#include <QHash>
#include <stdexcept>

namespace testing_support {

namespace {

// Deriving a key takes a while by design; the tests log in with few verifiers.
QByteArray keyOf(const QString& stored, const QString& password)
{
    static QHash<QString, QByteArray> keys;
    // The stored verifier is part of the lookup, so a changed password or salt derives a new key.
    const QString known = stored + QLatin1Char('\n') + password;
    auto it = keys.find(known);
    if (it == keys.end())
        it = keys.insert(known, password::key(password, password::saltOf(stored)));
    return *it;
}

} // namespace

void logInThroughFunctions(db::Connection& c, int userId, const QString& stored, const QString& password)
{
    const db::OperatorProof::Credentials who{userId, keyOf(stored, password)};
    const db::Connection::Statement logIn = db::OperatorProof::logIn(c, who);
    if (!db::OperatorProof::passed(c.query(logIn.sql, logIn.params)))
        throw std::runtime_error("the operator's log-in failed");
    // Reached only after the proof passed; a refused log-in leaves nothing remembered here.
    db::OperatorProof::remember(c, who);
}

} // namespace testing_support
