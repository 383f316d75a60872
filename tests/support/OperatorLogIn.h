#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace testing_support {

// Logs user `userId`, whose stored password verifier is `stored`, in on `c` with `password`
// through the set's functions, as the program's log-in does: the key is derived from the
// password with the verifier's settings and salt, proved on the session and kept for the
// program's other sessions with the set. Throws std::runtime_error where the functions refuse it.
void logInThroughFunctions(db::Connection& c, int userId, const QString& stored, const QString& password);

} // namespace testing_support
