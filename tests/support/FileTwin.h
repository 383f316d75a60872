#pragma once

#include "platform/db/Connection.h"

namespace testing_support {

// A set kept in a file in `folder`, copied from the set built from the schema: the twin of a
// test's server set, to do there what the test does on the server and compare what each keeps.
db::ConnectionPtr fileTwin(const QString& folder);

} // namespace testing_support
