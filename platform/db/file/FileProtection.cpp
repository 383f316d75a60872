#include "platform/db/file/FileProtection.h"

#include <unistd.h>

namespace db {

void protectLike(int fd, const struct stat& model, mode_t mode)
{
    if (::fchown(fd, model.st_uid, model.st_gid) != 0 && ::fchown(fd, uid_t(-1), model.st_gid) != 0) {
        // Neither is ours to give; the mode still applies.
    }
    // After the owner: a change of owner clears the set-id bits.
    ::fchmod(fd, mode & 07777);
}

} // namespace db
