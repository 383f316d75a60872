#pragma once

#include <QString>

// The demonstration account set shipped in the program folder. A set is written at every
// log-in, and an installed program's folder is nobody's to write, not even root's (the package
// manager checks and replaces what it installed): there every user works in a copy of it in
// their own data folder, made at its first use and kept from then on. Only a developer's build
// folder, which the build marks as such, has its set used in place.
namespace DemonstrationSet {

// <program folder>/演示账套.qv, which new account sets are also made from.
QString shipped(const QString& appFolder);

// The file by which the build marks the program folder it makes: "build-folder".
QString buildFolderMark(const QString& appFolder);

// The set to log in to for `chosen`: the user's own copy where `chosen` is the shipped set,
// unless the program folder is a build folder this user can write; `chosen` itself otherwise.
QString forLogIn(const QString& chosen, const QString& appFolder);

// Copies `shipped` to `copy` unless `copy` exists, writable by its owner whatever `shipped`
// allowed; false when no copy is there afterwards.
bool copyOnce(const QString& shipped, const QString& copy);

} // namespace DemonstrationSet
