#include "common/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace password {

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hash(const QString& plain)
{
    if (plain.isEmpty())
        return QString(QLatin1String(""));
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString& plain, const QString& stored)
{
    if (stored.isEmpty())
        return plain.isEmpty();
    if (plain.isEmpty())
        return false;
    ensureSodium();
    const QByteArray bytes = plain.toUtf8();
    const QByteArray storedBytes = stored.toLatin1();
    return crypto_pwhash_str_verify(storedBytes.constData(), bytes.constData(), bytes.size()) == 0;
}

} // namespace password
