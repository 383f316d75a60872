#pragma once

#include <QString>

// The demonstration account set shipped in the program folder. A set is written at every
// log-in, and an installed program's folder is the clerk's only to read: there the clerk works
// in a copy of it in their own data folder, made at its first use and kept from then on.
namespace DemonstrationSet {

// <program folder>/演示账套.qv, which new account sets are also made from.
QString shipped(const QString& appFolder);

// The set to log in to for `chosen`: the clerk's own copy where `chosen` is the shipped set in a
// program folder this user cannot write; `chosen` itself otherwise.
QString forLogIn(const QString& chosen, const QString& appFolder);

// Copies `shipped` to `copy` unless `copy` exists, writable by its owner whatever `shipped`
// allowed; false when no copy is there afterwards.
bool copyOnce(const QString& shipped, const QString& copy);

} // namespace DemonstrationSet
