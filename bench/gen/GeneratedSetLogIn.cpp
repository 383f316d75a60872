/*
 * Runs the log-in statement built for the administrator and remembers the credentials once the
 * answer passes; the destructor forgets them by the connection's file path.
 */
#include "bench/gen/GeneratedSetLogIn.h"

#include "platform/db/Connection.h"
#include "platform/db/server/OperatorProof.h"

#include <stdexcept>

GeneratedSetLogIn::GeneratedSetLogIn(db::Connection& c) : m_db(c)
{
    // A throw here ends the construction, so the destructor does not run.
    logIn(c);
}

GeneratedSetLogIn::~GeneratedSetLogIn()
{
    db::OperatorProof::forget(m_db.filePath());
}

void GeneratedSetLogIn::logIn(db::Connection& c, const QByteArray& key)
{
    const db::OperatorProof::Credentials who{kAdministrator, key};
    const db::Connection::Statement logIn = db::OperatorProof::logIn(c, who);
    if (!db::OperatorProof::passed(c.query(logIn.sql, logIn.params)))
        throw std::runtime_error("账套的函数拒绝了管理员的登陆：生成的账套须由其数据库的所有者生成");
    db::OperatorProof::remember(c, who);
}
