#pragma once

#include "tests/support/ServerRole.h"

#include <memory>

namespace testing_support {

// The clerks' role of a server set, made by the test as the server's administrator would make
// it, and given its rights as the owner's log-in gives them. Goes with its rights.
class SetClerks {
public:
    // `set` is the set's URI as its owner.
    explicit SetClerks(const QString& set);

    QString name() const { return m_role->name(); }
    // The set's URI as a clerk.
    QString set() const { return m_role->uriFor(m_set); }

private:
    std::unique_ptr<ServerRole> m_role;
    QString m_set;
};

} // namespace testing_support
