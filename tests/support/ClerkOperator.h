#pragma once

#include "platform/db/Connection.h"

#include "tests/support/SetClerks.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

// An operator of a server set, 仓管员 with a password of its own, added by the set's owner,
// working on a connection of the set's clerks' role (made for it) as a clerk's program does
// once logged in: the password is proved to the set's functions, which then know the operator.
class ClerkOperator {
public:
    static constexpr int kId = 70;

    // `owner` is the set's connection as its owner, `set` the set's URI as its owner.
    ClerkOperator(db::Connection& owner, const QString& set);

    // The operator's name and password, as typed at the log-in.
    static QString name();
    static QString password();
    // The clerks' connection, and the set's URI as a clerk.
    db::ConnectionPtr connection() const { return m_connection; }
    QString set() const { return m_clerks.set(); }
    // The clerks' role.
    QString role() const { return m_clerks.name(); }
    // The clerks' role may only read `tables`, as once every write a clerk's program makes goes
    // through a function.
    void mayOnlyRead(const QStringList& tables);
    // Gives the operator the rights numbered `rights` (the template's ids: 11 A01, 54 W04, …)
    // and logs in on the clerks' connection. Throws std::runtime_error where the log-in fails.
    void logInWith(const QList<int>& rights);
    // Logs the operator in on `other` too, another connection of the set's clerks (through a
    // relay, say), as the program does on each session it opens. Throws as logInWith.
    void logInOn(db::Connection& other) const;

private:
    db::Connection& m_owner;
    SetClerks m_clerks;
    QString m_stored;
    db::ConnectionPtr m_connection;
};

} // namespace testing_support
