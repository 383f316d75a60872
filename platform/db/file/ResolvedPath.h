#pragma once

#include <QString>

namespace db {

// The file `path` finally names: absolute, every link followed to its last target (through
// chains and relative links, even to a target not made yet), so that a file reached by
// several names is worked on and locked under one. A path that names nothing is made
// absolute with its folders resolved.
QString resolvedPath(const QString& path);

} // namespace db
