/*
 * Provides the data a benchmark runs on, generated or copied, and the session and memory readings
 * around the runs. Each set works on its own file or server database, so a run cannot change the
 * source. When making a set fails, the reason is printed and `m_name` stays empty, which is what
 * callers have to check.
 */
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/Session.h"
#include "modules/report/ReportModule.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace {

// The server's own database, from which databases are copied and dropped.
db::ConnectionPtr serverAdmin(const QString& uri)
{
    QString error;
    // Connects to a different database on purpose: one cannot be dropped while connected to it,
    // and a template may have no other sessions while it is copied.
    db::ConnectionPtr admin = db::Connection::open(db::SetName::withDatabase(uri, QStringLiteral("postgres")), &error);
    if (!admin)
        throw std::runtime_error(error.toStdString());
    return admin;
}

} // namespace

BenchSet::BenchSet(const QString& stem, const GenerateOptions& options)
{
    const QString given = qEnvironmentVariable("PELVAN_BENCH_SET");
    // A given set takes the place of generation, and `options` then have no effect.
    if (!given.isEmpty()) {
        copy(stem, given);
        return;
    }
    std::printf("generating %d goods and %d bills of %d lines ...\n", options.goods, options.bills, options.lines);
    // Flushed so that the line shows before the long generation, even when output is buffered.
    std::fflush(stdout);
    const QString path = m_dir.filePath(stem + QStringLiteral(".qv"));
    QString error;
    if (AccountSetGenerator::generate(path, options, &error))
        m_name = path;
    else
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
}

BenchSet::BenchSet(const QString& stem, const BenchSet& source)
{
    // An empty source is passed on as an empty set, without another message.
    if (!source.name().isEmpty())
        copy(stem, source.name());
}

void BenchSet::copy(const QString& stem, const QString& source)
{
    if (!db::SetName::isServer(source)) {
        // Windows opened for the first time store their layouts, so even a benchmark that only
        // reads gets a copy.
        const QString path = m_dir.filePath(stem + QStringLiteral(".qv"));
        if (QFile::copy(source, path))
            m_name = path;
        else
            std::fprintf(stderr, "cannot copy %s\n", source.toUtf8().constData());
        return;
    }
    // Source database "shop" with stem "report" gives "shop_report". The name goes into the SQL
    // unquoted, so both parts must make a plain lower-case identifier.
    const QString database = db::SetName::databaseOf(source) + QLatin1Char('_') + stem;
    try {
        const db::ConnectionPtr admin = serverAdmin(source);
        // Removes a copy left by an earlier run, closing sessions still open on it, since creating
        // would fail on an existing name.
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        admin->executeScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                                 .arg(database, db::SetName::databaseOf(source)));
        // Set only after the copy exists, because the destructor drops whatever is named here.
        m_database = database;
        m_name = db::SetName::withDatabase(source, database);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot copy %s: %s\n", source.toUtf8().constData(), e.what());
    }
}

BenchSet::~BenchSet()
{
    // Empty for file sets and failed copies, which leave no database to drop.
    if (m_database.isEmpty())
        return;
    try {
        // Connecting or dropping may throw, and an exception leaving a destructor would end the
        // program, so it is caught and printed.
        serverAdmin(m_name)->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot drop %s: %s\n", m_database.toUtf8().constData(), e.what());
    }
}

int compareReportRuns(const std::string& name, const BenchSet& set, const std::function<void()>& ours,
                      const std::function<void()>& reference)
{
    Session session;
    session.connection.filePath = set.name();
    // The program folder, where the settings file goes, is the set's own temporary folder.
    session.gAppPath = set.folder();
    session.gUserType = 1;
    // The session is complete before it is published, and the report module is refreshed only
    // afterwards.
    publishSession(session);
    reportModule().refresh();
    try {
        // The ratio is only printed; a slow result is not a failure, an exception is.
        compareRuns(name, ours, reference, 3);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux lower the recorded peak to the memory resident now. If the file cannot
    // be opened, the old peak stays.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

long peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}
