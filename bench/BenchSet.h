#pragma once

#include <QString>
#include <QTemporaryDir>

struct GenerateOptions;

// The large account set a benchmark runs on, in a folder of its own that also takes what the
// windows store: a copy of the set PELVAN_BENCH_SET names (a file, or a database on a server),
// or a file generated as `options` say. Benchmarks write to their copy, never to the named set.
// A copy on a server is dropped with the object.
class BenchSet {
public:
    BenchSet(const QString& stem, const GenerateOptions& options);
    // Another copy of `source`'s set.
    BenchSet(const QString& stem, const BenchSet& source);
    ~BenchSet();
    BenchSet(const BenchSet&) = delete;
    BenchSet& operator=(const BenchSet&) = delete;

    // The copy's set name; empty after a failure, which has been printed.
    QString name() const { return m_name; }
    QString folder() const { return m_dir.path(); }

private:
    void copy(const QString& stem, const QString& source);

    QTemporaryDir m_dir;
    QString m_name;
    QString m_database;   // the copy's database on the server
};
