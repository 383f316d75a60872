#pragma once

#include "tests/support/ServerRole.h"

#include <memory>

namespace testing_support {

// The clerks' role of a server set, made by the test as the server's administrator would make
// it, and given its rights as the owner's log-in gives them; one role a set, shared by the
// operators a test logs in on it, as the program's log-ins share it. Goes with its rights when
// the last of them goes.
class SetClerks {
public:
    // `set` is the set's URI as its owner.
    explicit SetClerks(const QString& set);

    QString name() const { return m_role->name(); }
    // The set's URI as a clerk.
    QString set() const { return m_role->uriFor(m_set); }

private:
    std::shared_ptr<ServerRole> m_role;
    QString m_set;
};

} // namespace testing_support
