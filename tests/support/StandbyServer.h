#pragma once

#include "tests/support/ExitWatch.h"

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class OwnServer;

// A streaming standby of a server of the test's own (given a port), made as a shop makes one:
// pg_basebackup -R from the primary over 127.0.0.1, started on a port of its own. Like the
// primary, it is unprivileged, keeps to a folder of its own, and is stopped and removed however
// the test ends.
class StandbyServer {
public:
    StandbyServer(OwnServer& primary, int primaryPort, int port);
    ~StandbyServer();
    StandbyServer(const StandbyServer&) = delete;
    StandbyServer& operator=(const StandbyServer&) = delete;

    // Its database `database`, as its administrator.
    QString uriOf(const QString& database) const;
    // Runs `sql` in its "postgres" database, as its administrator.
    void administer(const QString& sql);
    // Returns once it has received and replayed all the primary has logged by now.
    void catchUp(OwnServer& primary);
    // It stops receiving from the primary: what the primary commits from now on never reaches it.
    void cut();
    // It becomes a primary, on a timeline of its own; returns once it takes writes.
    void promote();

private:
    bool script(const QStringList& arguments);

    QTemporaryDir m_dir{QStringLiteral("/tmp/pelvan-standby-XXXXXX")};
    ExitWatch m_stopAtExit;
    QString m_uri;
    int m_port = 0;
    int m_primaryPort = 0;
};

} // namespace testing_support
