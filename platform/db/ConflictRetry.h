#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace db {

// Runs `work`, one whole write transaction on `connection`, again when the server undid it
// where it met another program's (a serialization failure or a deadlock): nothing of it was
// kept, so running it again saves it once. Only a transaction begun here can be run again;
// inside an outer one the failure goes to the caller, as does the last one.
template <typename Work>
auto rerunOnConflict(Connection& connection, Work&& work) -> decltype(work())
{
    constexpr int kAttempts = 5;
    const bool outermost = connection.transactionDepth() == 0;
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::Conflict || !outermost || attempt == kAttempts)
                throw;
        }
    }
}

} // namespace db
