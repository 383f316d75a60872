#pragma once

#include <QString>

// The work a server set keeps for the role that owns its database (ServerRoles::ownersWorkRefusal),
// asked for by the operator of the session's set.
namespace OwnersWork {

// Whether the session's set lets its role do `command`: always on a file set and for the
// owner. Otherwise the operator is told, before any of the work, whose work it is; false then,
// and where the set cannot be reached (told as well, on a file set too).
bool mayRun(const QString& command);

} // namespace OwnersWork
