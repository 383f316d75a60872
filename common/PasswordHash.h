#pragma once

#include <QString>

// Stored user passwords are Argon2id hash strings; the empty password is stored as ''.
namespace password {

QString hash(const QString& plain);
// `stored` may be NULL-as-empty; an empty stored value matches only an empty password.
bool verify(const QString& plain, const QString& stored);

} // namespace password
