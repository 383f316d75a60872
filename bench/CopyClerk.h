#pragma once

#include "RolePasswords.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The clerks' role of a server set's copy `set`, a database of the benchmark's role: made with
// a password, let in to the set as the README has a shop let its clerks in, and the set's
// administrator given a password, so that a benchmark saves as a shop's clerks save. The role
// goes with the object, which must go before the copy.
class CopyClerk {
public:
    explicit CopyClerk(const QString& set);
    ~CopyClerk();
    CopyClerk(const CopyClerk&) = delete;
    CopyClerk& operator=(const CopyClerk&) = delete;

    // The set as the clerks' role reaches it.
    QString clerkSet() const { return m_clerkSet; }
    // The key of the administrator's password, for the log-in (GeneratedSetLogIn).
    QByteArray administratorKey() const { return m_key; }

private:
    QString m_set;
    QString m_role;
    std::optional<RolePasswords> m_passwords;
    QString m_clerkSet;
    QByteArray m_key;
};
