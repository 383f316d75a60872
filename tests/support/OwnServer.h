#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A database server of the test's own, for a test that stops or restarts it: other test
// programs work on the shared one meanwhile. It listens on a socket in a folder of its own and
// is stopped and removed however the test ends. It starts with a freshly built account set in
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
    // The account set's URI over TCP, for a server given a port.
    QString setOverNetwork() const;
    // Runs `sql` in the server's "postgres" database, as its administrator.
    void administer(const QString& sql);
    // Stops the server as an administrator would (the sessions are ended), and starts it again.
    void halt();
    // Stops the server at once, as a power cut would: what it had not written is gone.
    void crash();
    void resume();

private:
    bool script(const QString& action, QString* out = nullptr, const QStringList& more = {});

    QTemporaryDir m_dir{QStringLiteral("/tmp/pelvan-server-XXXXXX")};
    QString m_uri;   // of the "postgres" database
    QString m_set;
    QString m_database;
    int m_port = 0;
};

} // namespace testing_support
