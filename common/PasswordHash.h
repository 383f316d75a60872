#pragma once

#include <QString>

// Stored user passwords are Argon2id hash strings; the empty password is stored as ''. A server
// set keeps each with the SHA-256 image of its key in place of the key ("...$<salt>$sha256:<hex>"),
// which proves the password as well and, copied, proves no one.
namespace password {

QString hash(const QString& plain);
// `stored` may be NULL-as-empty; an empty stored value matches only an empty password. Either
// form of a stored hash is read.
bool verify(const QString& plain, const QString& stored);
// The settings and salt of the hash string `stored`, without its key: what a server set hands
// out in place of the verifier. Empty for the empty password.
QString saltOf(const QString& stored);
// The key the hash string with settings and salt `salt` (saltOf) holds for `plain`, as a
// server set's log-in proves the password with it; empty where `salt` is empty or unreadable.
QByteArray key(const QString& plain, const QString& salt);

} // namespace password
