/*
 * Runs a private PostgreSQL server through the pg-scratch script, with everything it owns under
 * one temporary folder. The constructor starts it, creates the owner's role and database and
 * builds the account set; the destructor stops it. In between, tests can halt, crash and resume
 * it, and switch it to TLS. Roles and settings are made over the administrator's URI, while grants
 * on the set's tables go over the set's own.
 */
#include "tests/support/OwnServer.h"

#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "schema/AccountSetBuilder.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerRole.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

const QString kScript = QStringLiteral(PELVAN_SOURCE_DIR "/scripts/pg-scratch");

} // namespace

// The exit watch is given m_dir's path, so m_dir must stay declared before it.
OwnServer::OwnServer(const QString& database, int port)
    : m_stopAtExit({kScript, QStringLiteral("stop"), m_dir.path()}), m_database(database), m_port(port)
{
    QString out;
    if (!m_dir.isValid() || !script(QStringLiteral("start"), &out, port > 0 ? QStringList{QString::number(port)} : QStringList()))
        throw std::runtime_error("the test's own server did not start");
    m_uri = out.trimmed();
    try {
        // The role comes first because CREATE DATABASE names it as owner. The account set is then
        // built over the owner's URI, so its objects belong to that role and not to the
        // administrator.
        administer(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB NOSUPERUSER").arg(ownerRole()));
        administer(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1").arg(ownerRole()));
        administer(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, ownerRole()));
        m_set = db::SetName::withRole(db::SetName::withDatabase(m_uri, database), ownerRole());
        QString error;
        if (!schema::buildAccountSet(m_set, &error))
            throw std::runtime_error(error.toStdString());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the server is stopped here,
        // while m_dir still exists.
        script(QStringLiteral("stop"));
        throw;
    }
}

OwnServer::~OwnServer()
{
    // Runs before the members are destroyed, so the script still finds the folder it is given.
    script(QStringLiteral("stop"));
}

QString OwnServer::setOverNetwork(const QString& role) const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(role.isEmpty() ? ownerRole() : role).arg(m_port).arg(m_database);
}

int OwnServer::freePort()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The address still holds port 0 here, which lets the system choose one; getsockname() then
    // tells which. The socket is closed before returning, so the port is not reserved for the
    // caller.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port == 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    return port;
}

void OwnServer::serveOverTls()
{
    const QString folder = m_dir.filePath(QStringLiteral("tls"));
    QDir().mkpath(folder);
    m_authority = std::make_unique<CertificateAuthority>(folder, QStringLiteral("ShopCA"));
    const QString certificate = QDir(folder).filePath(QStringLiteral("server.crt"));
    const QString key = QDir(folder).filePath(QStringLiteral("server.key"));
    m_authority->issue({QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}, certificate, key);
    // The server takes a key only when it is the server's own and kept from everyone else.
    struct stat data {};
    // The data folder's owner is the account the server runs as, which may differ from the test's.
    if (::stat(QFile::encodeName(m_dir.filePath(QStringLiteral("data"))).constData(), &data) != 0)
        throw std::runtime_error("the test's own server has no data folder");
    for (const QString& file : {certificate, key})
        if (::chown(QFile::encodeName(file).constData(), data.st_uid, data.st_gid) != 0)
            throw std::runtime_error("cannot give " + file.toStdString() + " to the server");
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    // Replaces all the rules. A TCP connection without TLS matches neither line and is refused,
    // while the socket stays open without a password, which administer() relies on.
    QFile rules(m_dir.filePath(QStringLiteral("data/pg_hba.conf")));
    if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || rules.write("local all all trust\nhostssl all all 127.0.0.1/32 scram-sha-256\n") < 0)
        throw std::runtime_error("cannot write the server's pg_hba.conf");
    rules.close();
    // ALTER SYSTEM only records the settings; the restart below puts them and the new rules into
    // effect. The files must be in place by then, or the server cannot start with TLS on.
    administer(QStringLiteral("ALTER SYSTEM SET ssl = on"));
    administer(QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1'").arg(certificate));
    administer(QStringLiteral("ALTER SYSTEM SET ssl_key_file = '%1'").arg(key));
    halt();
    resume();
}

void OwnServer::addRole(const QString& name, const QString& password)
{
    // Quotes in the password are doubled, so it's becomes it''s. The name goes in unquoted and
    // must be a plain identifier.
    administer(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '%2'")
                   .arg(name, QString(password).replace(QLatin1Char('\''), QStringLiteral("''"))));
    QString error;
    const db::ConnectionPtr set = db::Connection::open(m_set, &error);
    if (!set)
        throw std::runtime_error(error.toStdString());
    // Grants apply to the database they are run in, hence the connection to the set and not
    // administer(). They cover the tables and sequences that exist now, not ones created later.
    set->executeScript(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1; "
                                      "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(name));
}

bool OwnServer::script(const QString& action, QString* out, const QStringList& more)
{
    QProcess run;
    run.start(kScript, QStringList{action, m_dir.path()} + more);
    // Waits up to 120 seconds. A timeout, a crash of the script and a nonzero exit code all give
    // false and leave *out untouched.
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(run.readAllStandardOutput());
    return true;
}

void OwnServer::administer(const QString& sql)
{
    // Opens a new connection on each call, so none has to survive a restart of the server.
    QString error;
    const db::ConnectionPtr admin = db::Connection::open(m_uri, &error);
    if (!admin)
        throw std::runtime_error(error.toStdString());
    admin->executeScript(sql);
}

void OwnServer::halt()
{
    if (!script(QStringLiteral("halt")))
        throw std::runtime_error("the test's own server did not stop");
}

void OwnServer::crash()
{
    if (!script(QStringLiteral("crash")))
        throw std::runtime_error("the test's own server did not stop");
}

void OwnServer::killPostmaster()
{
    QFile pidFile(m_dir.filePath(QStringLiteral("data/postmaster.pid")));
    // The file's first line is the process id. A missing or unreadable file gives 0, which must
    // not reach kill(): there it would signal the test's own process group.
    const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readLine().trimmed().toLongLong()) : 0;
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
        throw std::runtime_error("the test's own server's first process could not be killed");
}

void OwnServer::resume()
{
    if (!script(QStringLiteral("resume")))
        throw std::runtime_error("the test's own server did not start again");
}

} // namespace testing_support
