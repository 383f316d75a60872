#pragma once

#include "platform/db/Connection.h"
#include "tests/support/CertificateAuthority.h"
#include "tests/support/ExitWatch.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

// A database server of the test's own, for a test that stops or restarts it: other test
// programs work on the shared one meanwhile. It listens on a socket in a folder of its own and
// is stopped and removed however the test ends, also when its process aborts, crashes or is
// killed. It starts with a freshly built account set in
// its database `database`, owned by a role of the name the shared server's sets have, no
// superuser; throws when it cannot. Given a `port`, it listens on
// 127.0.0.1:`port` as well.
class OwnServer {
public:
    explicit OwnServer(const QString& database, int port = 0);
    // Whether this run is the server pass (the environment names the shared server).
    static bool serverPass() { return !qEnvironmentVariableIsEmpty("PELVAN_TEST_SERVER"); }
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // The account set's URI, as its owner.
    QString set() const { return m_set; }
    // The account set's URI over TCP for the role `role`, for a server given a port.
    QString setOverNetwork(const QString& role = QString()) const;
    // A TCP port of 127.0.0.1 that nothing listens on now.
    static int freePort();
    // From now on the server takes connections from 127.0.0.1 only over TLS, each with a
    // password checked by scram-sha-256, as a shop's server that a branch reaches over the
    // internet; its socket stays open to its administrator. Its certificate, for 127.0.0.1 and
    // localhost, comes from an authority of the test's own (authority()). For a server given a
    // port; restarts it.
    void serveOverTls();
    // The authority's certificate; empty before serveOverTls().
    QString authority() const { return m_authority ? m_authority->certificate() : QString(); }
    // A role that logs in with `password` and may read and write the set's tables, nothing more.
    void addRole(const QString& name, const QString& password);
    // Runs `sql` in the server's "postgres" database, as its administrator.
    void administer(const QString& sql);
    // Stops the server as an administrator would (the sessions are ended), and starts it again.
    void halt();
    // Stops the server at once, as a power cut would: what it had not written is gone.
    void crash();
    // Kills the server's first process (SIGKILL), as when its machine's operator or the system
    // does: the sessions outlive it by a moment, and nothing ends them in order.
    void killPostmaster();
    void resume();
    // The folder the server keeps its data folder (data/) and its socket in.
    QString folder() const { return m_dir.path(); }

private:
    bool script(const QString& action, QString* out = nullptr, const QStringList& more = {});

    QTemporaryDir m_dir{QStringLiteral("/tmp/pelvan-server-XXXXXX")};
    ExitWatch m_stopAtExit;   // should the test's process end before the object does
    QString m_uri;   // of the "postgres" database
    QString m_set;
    QString m_database;
    int m_port = 0;
    std::unique_ptr<CertificateAuthority> m_authority;
};

} // namespace testing_support
