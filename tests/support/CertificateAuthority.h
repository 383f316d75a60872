#pragma once

#include <QString>
#include <QStringList>

namespace testing_support {

// A certificate authority of the test's own, made with the openssl command in `folder` (which
// must exist): what a shop's administrator makes once to vouch for its server. Throws when
// the command fails.
class CertificateAuthority {
public:
    CertificateAuthority(const QString& folder, const QString& name);

    // The authority's certificate, as a branch's computer keeps it.
    QString certificate() const { return m_certificate; }
    // Writes a certificate for the server known by `names` (addresses or host names; the first
    // is its common name), signed by this authority, and its key.
    void issue(const QStringList& names, const QString& certificate, const QString& key) const;

private:
    QString m_folder;
    QString m_certificate;
    QString m_key;
};

} // namespace testing_support
