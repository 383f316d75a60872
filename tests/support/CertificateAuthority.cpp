/*
 * Makes short-lived certificates for tests by running the openssl command-line tool, which must be
 * on the path. The constructor writes a self-signed certificate and its key into the folder;
 * issue() then signs further certificates with that pair. Every run goes through one helper that
 * turns a failure into std::runtime_error.
 */
#include "tests/support/CertificateAuthority.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <stdexcept>

namespace testing_support {

namespace {

// Elliptic-curve keys: made in milliseconds, where RSA keys take a good part of a second.
const QStringList kNewKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// Waits up to a minute. The wait also fails when the tool cannot be started; then the output is
// empty and errorString() gives the reason. Merged channels bring the tool's error text into the
// exception.
void openssl(const QStringList& arguments)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("openssl"), arguments);
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(QLatin1Char(' ')).toStdString() + " failed: "
                                 + run.readAll().toStdString() + run.errorString().toStdString());
}

// Sixteen bytes hold an IPv6 address, the larger of the two forms tried.
bool isAddress(const QString& name)
{
    unsigned char address[16];
    const QByteArray text = name.toLatin1();
    return ::inet_pton(AF_INET, text.constData(), address) == 1 || ::inet_pton(AF_INET6, text.constData(), address) == 1;
}

} // namespace

CertificateAuthority::CertificateAuthority(const QString& folder, const QString& name)
    : m_folder(folder), m_certificate(QDir(folder).filePath(name + QStringLiteral(".crt"))),
      m_key(QDir(folder).filePath(name + QStringLiteral(".key")))
{
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey
            + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                          QStringLiteral("-keyout"), m_key, QStringLiteral("-out"), m_certificate});
}

void CertificateAuthority::issue(const QStringList& names, const QString& certificate, const QString& key) const
{
    const QString request = certificate + QStringLiteral(".csr");
    const QString extensions = certificate + QStringLiteral(".ext");
    openssl(QStringList{QStringLiteral("req")} + kNewKey
            + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=") + names.value(0), QStringLiteral("-keyout"), key,
                          QStringLiteral("-out"), request});
    QStringList alternatives;
    // Clients match a numeric address against IP entries and a host name against DNS entries, so
    // each name needs the right prefix.
    for (const QString& n : names)
        alternatives << (isAddress(n) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + n;
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly) || file.write("subjectAltName=" + alternatives.join(QLatin1Char(',')).toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write " + extensions.toStdString());
    // Closing flushes the buffered text, which the openssl process is about to read.
    file.close();
    // The names are passed in the extensions file because the request carries only the subject.
    openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"), m_certificate,
             QStringLiteral("-CAkey"), m_key, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), certificate});
    QFile::remove(request);
    QFile::remove(extensions);
}

} // namespace testing_support
