#pragma once

#include "platform/db/Connection.h"
#include "tests/support/SetClerks.h"

namespace testing_support {

// The administrator of a server set logged in on a connection of the set's clerks' role, as a
// clerk's program logs in once the administrator has a password: the set's owner gives him one,
// and it is proved to the set's functions, which then know him. The role may only read the
// set's tables, so whatever is written on the connection goes through the functions.
class AdministratorLogIn {
public:
    static constexpr int kId = 1;

    // `owner` is the set's connection as its owner, `set` the set's URI as its owner.
    AdministratorLogIn(db::Connection& owner, const QString& set);

    db::Connection& connection() { return *m_connection; }
    // The set's URI as a clerk.
    QString set() const { return m_clerks.set(); }
    // Logs the administrator in on `other` too, another connection of the set's clerks (through
    // a relay, say), as the program does on each session it opens. Throws std::runtime_error
    // where the functions refuse it.
    static void logInOn(db::Connection& other);

private:
    SetClerks m_clerks;
    db::ConnectionPtr m_connection;
};

} // namespace testing_support
