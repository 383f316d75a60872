/*
 * Builds a replica of a running test server and steers it through replication states. The
 * constructor copies the primary, writes the start options, starts the copy through the pg-scratch
 * script and waits until it has caught up. After that, catchUp, cut and promote work by SQL sent
 * through administer, which opens a new connection for each call. All of it rests on the temporary
 * folder, which holds the data, the options and the socket.
 */
#include "tests/support/StandbyServer.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/OwnServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace {

const QString kScript = QStringLiteral(PELVAN_SOURCE_DIR "/scripts/pg-scratch");

// The server's own programs, run as the server's user: the caller, or "postgres" for root.
bool runAsServer(const QString& program, const QStringList& arguments)
{
    // Takes the first version folder by name: with "15" and "16" installed, "15". With none, the
    // path leads nowhere and the run counts as failed.
    const QString bin = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).value(0);
    const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(bin, program);
    QProcess run;
    // Files that root copied would belong to root, and the server, running as postgres, could not
    // open them.
    if (::getuid() == 0)
        run.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path} + arguments);
    else
        run.start(path, arguments);
    return run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

} // namespace

// m_dir is declared before m_stopAtExit, so the folder exists when its path goes into the stop
// command; the order of the two members matters.
StandbyServer::StandbyServer(OwnServer& primary, int primaryPort, int port)
    : m_stopAtExit({kScript, QStringLiteral("stop"), m_dir.path()}), m_port(port), m_primaryPort(primaryPort)
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // The temporary folder is open to its creator alone, so under root it must be handed to
    // postgres before pg_basebackup writes there.
    if (::getuid() == 0 && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_dir.path()}) != 0)
        throw std::runtime_error("cannot give the standby's folder to the server's user");
    // -R writes the standby's signal file and its connection to the primary, -X stream brings
    // along the log written during the copy, and -c fast asks for an immediate checkpoint instead
    // of a slow, spread-out one.
    if (!runAsServer(QStringLiteral("pg_basebackup"),
                     {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(primaryPort), QStringLiteral("-U"),
                      QStringLiteral("postgres"), QStringLiteral("-D"), data, QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream"),
                      QStringLiteral("-c"), QStringLiteral("fast"), QStringLiteral("--no-sync")}))
        throw std::runtime_error("pg_basebackup of the test's own server failed");
    // Started as the script starts its servers, on its own socket and port.
    QFile options(m_dir.filePath(QStringLiteral("options")));
    // A hot standby needs max_connections at least as high as its primary's, so this figure has to
    // follow any rise there.
    if (!options.open(QIODevice::WriteOnly)
        || options.write(QStringLiteral("-k '%1' -c listen_addresses='127.0.0.1' -p %2 -c fsync=off -c full_page_writes=off "
                                        "-c max_connections=200")
                             .arg(m_dir.path())
                             .arg(port)
                             .toUtf8())
               < 0)
        throw std::runtime_error("cannot write the standby's options");
    // Closing flushes the buffered text, which has to be on disk before the script starts the
    // server.
    options.close();
    if (!script({QStringLiteral("resume"), m_dir.path()}))
        throw std::runtime_error("the standby did not start");
    // administer connects through m_uri, and catchUp calls administer, so this has to be set
    // first.
    m_uri = uriOf(QStringLiteral("postgres"));
    catchUp(primary);
}

StandbyServer::~StandbyServer()
{
    // Runs before the members are destroyed, so the server is told to stop while its folder is
    // still there.
    script({QStringLiteral("stop"), m_dir.path()});
}

bool StandbyServer::script(const QStringList& arguments)
{
    QProcess run;
    run.start(kScript, arguments);
    return run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

QString StandbyServer::uriOf(const QString& database) const
{
    // libpq takes a host that begins with a slash as a socket folder, here the one given to the
    // server with -k.
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=postgres").arg(database, m_dir.path()).arg(m_port);
}

void StandbyServer::administer(const QString& sql)
{
    QString error;
    const db::ConnectionPtr admin = db::Connection::open(m_uri, &error);
    if (!admin)
        throw std::runtime_error(error.toStdString());
    admin->executeScript(sql);
}

void StandbyServer::catchUp(OwnServer& primary)
{
    QString error;
    const db::ConnectionPtr source = db::Connection::open(
        QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=postgres").arg(primary.folder()).arg(m_primaryPort), &error);
    if (!source)
        throw std::runtime_error(error.toStdString());
    // The primary's log position is read once, as the mark to reach; what it logs afterwards is
    // not waited for.
    const QString logged = source->scalar(QStringLiteral("SELECT pg_current_wal_lsn()::text")).toString();
    // The block's body is itself a quoted string, hence the doubled quotes. It looks 3000 times,
    // 10 ms apart, so it raises its exception after about 30 seconds.
    administer(QStringLiteral("DO 'BEGIN FOR attempt IN 1..3000 LOOP "
                              "IF pg_last_wal_replay_lsn() >= ''%1''::pg_lsn THEN RETURN; END IF; PERFORM pg_sleep(0.01); END LOOP; "
                              "RAISE EXCEPTION ''the standby did not catch up''; END'")
                   .arg(logged));
}

void StandbyServer::cut()
{
    // ALTER SYSTEM only writes the setting to a file; the reload puts it in force.
    administer(QStringLiteral("ALTER SYSTEM SET primary_conninfo = ''"));
    administer(QStringLiteral("SELECT pg_reload_conf()"));
    // The reload returns before the receiving process has ended, so this waits, for about 30
    // seconds at most, until none is listed.
    administer(QStringLiteral("DO 'BEGIN FOR attempt IN 1..3000 LOOP PERFORM pg_stat_clear_snapshot(); "
                              "IF NOT EXISTS (SELECT FROM pg_stat_wal_receiver) THEN RETURN; END IF; PERFORM pg_sleep(0.01); END LOOP; "
                              "RAISE EXCEPTION ''the standby still receives''; END'"));
}

void StandbyServer::promote()
{
    // The arguments make the call wait for the promotion, for up to 60 seconds.
    administer(QStringLiteral("SELECT pg_promote(true, 60)"));
}

} // namespace testing_support
