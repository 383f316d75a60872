#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace testing_support {

// The server's advisory lock functions (pg_advisory_lock and the rest of that family) kept from
// every role but the set's owner in the set's own database, as the server's administrator keeps
// them on a shop's server: the clerks then take the writers' turn and the claims only through
// the set's functions. The functions' rights belong to each database, so no other set of the
// run sees the change; they are given back to everyone when this goes.
class KeptLockFunctions {
public:
    // `set` is the set's URI as its owner.
    explicit KeptLockFunctions(const QString& set);
    ~KeptLockFunctions();
    KeptLockFunctions(const KeptLockFunctions&) = delete;
    KeptLockFunctions& operator=(const KeptLockFunctions&) = delete;

private:
    db::ConnectionPtr m_administrator;   // the set's database as the server's administrator
    QString m_functions;                 // the family, each with its arguments
};

} // namespace testing_support
