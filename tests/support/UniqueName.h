#pragma once

#include <QString>

namespace testing_support {

// A tag of this test process for the names it gives databases and roles on the shared server:
// random, so that no leftover of another process (one that died before it dropped what it
// made, and had the same process id) bears it.
QString runTag();
// `prefix`, this process's tag and a number of its own: a new name at each call.
QString uniqueName(const QString& prefix);

} // namespace testing_support
