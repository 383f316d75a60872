#pragma once

#include <QString>

namespace db {
class Connection;
}

// Stored user passwords are Argon2id hash strings; the empty password is stored as ''. A server
// set keeps each with the SHA-256 image of its key in place of the key ("...$<salt>$sha256:<hex>"),
// which proves the password as well and, copied, proves no one.
namespace password {

// With `imageOnly`, the hash string keeps the SHA-256 image of the key in place of the key.
QString hash(const QString& plain, bool imageOnly = false);
// The hash string of `plain` as the program writes it into the set of `c`: as it is in a file;
// on a server, with neither the key nor its image in it, as a log of the server's statements
// keeps what it is sent: the image comes masked ("$masked:<hex>") with the HMAC of "new key"
// under a secret the session's api.verifier_secret() answers, which the set's trigger unmasks
// with. A server set without that function yet (its owner's log-in installs it) gets the image.
// Asks the server first, so it is called before the write's transaction. Throws DbError.
QString forSet(db::Connection& c, const QString& plain);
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
