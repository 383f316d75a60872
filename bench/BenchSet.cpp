#include "BenchCommand.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/Session.h"
#include "modules/report/ReportModule.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

QString benchSet(const QTemporaryDir& dir, const QString& fileName, const GenerateOptions& options)
{
    const QString given = qEnvironmentVariable("PELVAN_BENCH_SET");
    const QString path = dir.filePath(fileName);
    // Windows opened for the first time store their layouts, so even a benchmark that only
    // reads gets a copy: the named set stays as it was.
    if (!given.isEmpty()) {
        if (QFile::copy(given, path))
            return path;
        std::fprintf(stderr, "cannot copy PELVAN_BENCH_SET\n");
        return QString();
    }
    std::printf("generating %d goods and %d bills of %d lines ...\n", options.goods, options.bills, options.lines);
    std::fflush(stdout);
    QString error;
    if (AccountSetGenerator::generate(path, options, &error))
        return path;
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return QString();
}

int compareReportRuns(const std::string& name, const QString& path, const std::function<void()>& ours,
                      const std::function<void()>& reference)
{
    Session session;
    session.connection.filePath = path;
    // The program folder, where the settings file goes, is the set's own temporary folder.
    session.gAppPath = QFileInfo(path).absolutePath();
    session.gUserType = 1;
    publishSession(session);
    reportModule().refresh();
    try {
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

int bareRows(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        throw std::runtime_error(error);
    }
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        onRow(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

int bareQuery(const QString& path, const char* sql)
{
    std::size_t bytes = 0;
    const int rows = bareRows(path, sql, [&bytes](sqlite3_stmt* statement) {
        for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c)
            bytes += std::size_t(sqlite3_column_bytes(statement, c)) + (sqlite3_column_text(statement, c) ? 1 : 0);
    });
    if (bytes == 0)
        throw std::runtime_error("the bare query read nothing");
    return rows;
}
