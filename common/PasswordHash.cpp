/*
 * Makes the hash strings that stand for passwords and checks passwords against them. The part
 * after the last '$' is either the Argon2id key or the SHA-256 image of that key, and everything
 * before it is the settings and salt. An image cannot be turned back into its key, so checking
 * against one derives the key again from the password and that prefix, then hashes it and
 * compares.
 */
#include "common/PasswordHash.h"

#include "platform/db/Connection.h"
#include "platform/db/server/OperatorProof.h"
#include "platform/db/server/ServerRoles.h"

#include <sodium.h>

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace password {

namespace {

void ensureSodium()
{
    // A function-local static runs sodium_init() once, on the first call, even with several
    // threads; a failed start is remembered and throws on each later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

namespace {

// The image of the key a server set keeps in place of it: the hash string's last part.
const QLatin1String kImageMark("sha256:");

} // namespace

QString hash(const QString& plain, bool imageOnly)
{
    // An empty password gets no salt or key, and verify() relies on this to match empty with
    // empty.
    if (plain.isEmpty())
        return QString(QLatin1String(""));
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    const QString made = QString::fromLatin1(out);
    if (!imageOnly)
        return made;
    // The key as the hash string holds it: unpadded base64.
    const QByteArray key = QByteArray::fromBase64(made.section(QLatin1Char('$'), -1).toLatin1());
    unsigned char image[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(image, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    // The result reads "$argon2id$v=19$m=...,t=...,p=1$<salt>$sha256:" followed by 64 hex digits,
    // two for each of the 32 image bytes.
    return saltOf(made) + QLatin1Char('$') + kImageMark
           + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(image), sizeof image).toHex());
}

namespace {

bool imageHolds(const QString& plain, const QString& stored)
{
    const QByteArray kept = QByteArray::fromHex(stored.mid(stored.lastIndexOf(QLatin1Char('$')) + 1 + kImageMark.size()).toLatin1());
    const QByteArray derived = key(plain, saltOf(stored));
    // key() answers empty for a prefix it cannot read. The size check keeps the comparison below
    // from reading past a shortened image.
    if (derived.isEmpty() || kept.size() != crypto_hash_sha256_BYTES)
        return false;
    unsigned char image[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(image, reinterpret_cast<const unsigned char*>(derived.constData()), size_t(derived.size()));
    // sodium_memcmp takes the same time wherever the bytes differ, unlike memcmp.
    return sodium_memcmp(image, kept.constData(), sizeof image) == 0;
}

} // namespace

bool verify(const QString& plain, const QString& stored)
{
    if (stored.isEmpty())
        return plain.isEmpty();
    if (plain.isEmpty())
        return false;
    // The colon in the mark is no base64 character, so a plain key can never be taken for an
    // image.
    if (stored.mid(stored.lastIndexOf(QLatin1Char('$')) + 1).startsWith(kImageMark))
        return imageHolds(plain, stored);
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    const QByteArray storedBytes = stored.toLatin1();
    return crypto_pwhash_str_verify(storedBytes.constData(), bytes.constData(), bytes.size()) == 0;
}

QString forSet(db::Connection& c, const QString& plain)
{
    const QString made = hash(plain, c.isServer());
    // An empty password has no image to mask, so it goes out as it is.
    if (!c.isServer() || made.isEmpty() || !db::ServerRoles::mayCall(c, QStringLiteral("verifier_secret")))
        return made;
    const QByteArray secret = QByteArray::fromHex(c.scalar(QStringLiteral("SELECT api.verifier_secret()")).toString().toLatin1());
    const QByteArray image = QByteArray::fromHex(made.section(QLatin1Char('$'), -1).mid(kImageMark.size()).toLatin1());
    return saltOf(made) + QStringLiteral("$masked:") + QString::fromLatin1(db::OperatorProof::masked(image, secret, "new key").toHex());
}

QString saltOf(const QString& stored)
{
    // Without a '$' lastIndexOf() gives -1, and left(-1) would return the whole string; the clamp
    // to 0 makes the answer empty.
    return stored.left(std::max(qsizetype(0), stored.lastIndexOf(QLatin1Char('$'))));
}

QByteArray key(const QString& plain, const QString& salt)
{
    // "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>", the salt in unpadded base64.
    static const QRegularExpression form(QStringLiteral("^\\$(argon2id?)\\$v=19\\$m=(\\d+),t=(\\d+),p=1\\$([A-Za-z0-9+/]+)$"));
    const QRegularExpressionMatch m = form.match(salt);
    if (!m.hasMatch())
        return {};
    ensureSodium();
    const QByteArray encoded = m.captured(4).toLatin1();
    unsigned char saltBytes[crypto_pwhash_SALTBYTES];
    size_t saltLength = 0;
    // crypto_pwhash reads exactly crypto_pwhash_SALTBYTES (16) bytes of salt, so a shorter one is
    // refused along with bad base64.
    if (sodium_base642bin(saltBytes, sizeof saltBytes, encoded.constData(), size_t(encoded.size()), nullptr, &saltLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 || saltLength != sizeof saltBytes)
        return {};
    const int algorithm = m.captured(1) == QLatin1String("argon2id") ? crypto_pwhash_ALG_ARGON2ID13 : crypto_pwhash_ALG_ARGON2I13;
    const QByteArray bytes = plain.toUtf8();
    // The hash strings libsodium writes hold a key of 32 bytes.
    QByteArray out(32, Qt::Uninitialized);
    // The string gives memory in KiB while libsodium takes bytes: m=65536 becomes 67108864.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), bytes.constData(), size_t(bytes.size()),
                      saltBytes, m.captured(3).toULongLong(), size_t(m.captured(2).toULongLong()) * 1024U, algorithm) != 0)
        return {};
    return out;
}

} // namespace password
