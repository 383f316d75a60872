#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace testing_support {

// A group other than the process's own that it may give its files: any as root, otherwise one
// of its supplementary groups (its own when it has none).
inline gid_t otherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    gid_t group = ::getegid();
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != group)
            group = groups[i];
    return group;
}

// Makes the calling process (a child, as an OtherProgram) the user `uid` with `gid` as its
// only group. Only root can become someone else; false otherwise.
inline bool becomeUser(uid_t uid, gid_t gid)
{
    return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

} // namespace testing_support
