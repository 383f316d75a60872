#include "BenchCommand.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Keeps the fastest real time of each benchmark run.
class FastestReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = run.run_name.function_name;
            const double ms = run.GetAdjustedRealTime();
            fastest[name] = fastest.count(name) ? std::min(fastest[name], ms) : ms;
        }
    }
    std::map<std::string, double> fastest;   // milliseconds
};

} // namespace

void readRaw(const QString& path, const char* sql)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        throw std::runtime_error(error);
    }
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c)
            bytes += std::size_t(sqlite3_column_bytes(statement, c)) + (sqlite3_column_text(statement, c) ? 1 : 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    if (bytes == 0)
        throw std::runtime_error("no rows");
}

double compareRuns(const std::string& name, const std::function<void()>& ours,
                   const std::function<void()>& reference, int iterations)
{
    for (const auto& [label, body] : {std::pair{name + "/ours", ours}, std::pair{name + "/reference", reference}})
        benchmark::RegisterBenchmark(label.c_str(), [body](benchmark::State& state) {
            for (auto _ : state)
                body();
        })->Iterations(1)->Repetitions(iterations)->Unit(benchmark::kMillisecond);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    const double a = reporter.fastest[name + "/ours"];
    const double b = reporter.fastest[name + "/reference"];
    std::printf("%s ours %.1f ms, reference %.1f ms\nratio %.3f\n", name.c_str(), a, b, a / b);
    return a / b;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto& commands = BenchCommand::commands();
    const auto command = argc > 1 ? commands.find(argv[1]) : commands.end();
    if (command == commands.end()) {
        std::fprintf(stderr, "usage: pelvan_bench <name>\n");
        for (const auto& entry : commands)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    return command->second();
}
