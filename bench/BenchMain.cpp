/*
 * Times pieces of code with Google Benchmark and starts the sub-command named on the command line.
 * Commands have entered themselves in a shared map before `main` runs, and `main` only looks one
 * up and calls it. `compareRuns` wraps both sides with memory measuring and passes them to
 * `fastestRuns`, which registers, runs and unregisters them and takes the minima from the
 * reporter.
 */
#include "BenchCommand.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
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
            // Repetitions also produce aggregates such as mean and median; only the real runs
            // count.
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = run.run_name.function_name;
            // The time is in the benchmark's own unit, which is milliseconds because `fastestRuns`
            // sets it.
            const double ms = run.GetAdjustedRealTime();
            fastest[name] = fastest.count(name) ? std::min(fastest[name], ms) : ms;
        }
    }
    std::map<std::string, double> fastest;   // milliseconds
};

} // namespace

std::map<std::string, double> fastestRuns(const std::vector<std::pair<std::string, std::function<void()>>>& bodies,
                                          int iterations, const std::function<void()>& prepare)
{
    for (const auto& [label, body] : bodies)
        benchmark::RegisterBenchmark(label.c_str(), [body, prepare](benchmark::State& state) {
            for (auto _ : state) {
                if (prepare) {
                    state.PauseTiming();
                    prepare();
                    state.ResumeTiming();
                }
                // One iteration per repetition gives each run a time of its own. Three iterations
                // in one repetition would yield only their average, and no fastest run could be
                // picked.
                body();
            }
        })->Iterations(1)->Repetitions(iterations)->Unit(benchmark::kMillisecond);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The registry is global; without this the next call would run these bodies again.
    benchmark::ClearRegisteredBenchmarks();
    return reporter.fastest;
}

double compareRuns(const std::string& name, const std::function<void()>& ours,
                   const std::function<void()>& reference, int iterations, const std::function<void()>& printWork,
                   const std::function<void()>& prepare)
{
    // Each side's peak is its own: the peak is forgotten before each of its runs.
    long oursPeak = 0;
    long referencePeak = 0;
    const auto peakOf = [](const std::function<void()>& body, long& peak) {
        // The reset follows any `prepare`, so a peak reached there is not charged to the body. The
        // highest of the repetitions is kept. Where memory cannot be read, -1 loses against the
        // initial 0 and 0 is printed.
        return [&body, &peak] {
            resetPeakMemory();
            body();
            peak = std::max(peak, peakMemoryMb());
        };
    };
    std::map<std::string, double> fastest = fastestRuns(
        {{name + "/ours", peakOf(ours, oursPeak)}, {name + "/reference", peakOf(reference, referencePeak)}}, iterations, prepare);
    if (printWork)
        printWork();
    const double a = fastest[name + "/ours"];
    const double b = fastest[name + "/reference"];
    std::printf("%s ours %.1f ms, reference %.1f ms\npeak memory (resident) ours %ld MB, reference %ld MB\nratio %.3f\n",
                name.c_str(), a, b, oursPeak, referencePeak, a / b);
    // Above 1 means ours is slower: 120 ms against 100 ms gives 1.200.
    return a / b;
}

int main(int argc, char** argv)
{
    // Set before QApplication, which reads it when it starts; a platform that is already chosen is
    // kept.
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
    // The benchmark library is shown only the program name, so it does not try to read the
    // command's name as an option.
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    return command->second();
}
