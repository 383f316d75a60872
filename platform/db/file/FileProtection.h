#pragma once

#include <sys/stat.h>

namespace db {

// Gives the open file `fd` the permission bits `mode` and the owner and group of `model`, as
// far as the system lets this process: one that may not give a file away still gives it the
// group when it belongs to that group, and otherwise keeps its own.
void protectLike(int fd, const struct stat& model, mode_t mode);

} // namespace db
