#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QString;
class BenchSet;

// The sub-commands of pelvan_bench. A file registers its command with a static BenchCommand.
class BenchCommand {
public:
    using Run = std::function<int()>;

    BenchCommand(const std::string& name, Run run) { commands()[name] = std::move(run); }
    static std::map<std::string, Run>& commands()
    {
        static std::map<std::string, Run> all;
        return all;
    }
};

// Times each named body with Google Benchmark: the fastest of `iterations` runs, in ms by name.
// `prepare`, when given, runs untimed before every run.
std::map<std::string, double> fastestRuns(const std::vector<std::pair<std::string, std::function<void()>>>& bodies,
                                          int iterations = 3, const std::function<void()>& prepare = {});

// Times ours and the reference with Google Benchmark (fastest of a few runs), prints both,
// the peak of the process's resident memory in each side's runs, and the closing "ratio" line;
// returns the ratio. `printWork`, when given, prints how much work
// ours did just before those lines; `prepare` is as for fastestRuns.
double compareRuns(const std::string& name, const std::function<void()>& ours,
                   const std::function<void()>& reference, int iterations = 3,
                   const std::function<void()>& printWork = {}, const std::function<void()>& prepare = {});

// compareRuns for a report: first publishes an administrator's session on `set` for the report
// library. Returns 1 after a failure, which has been printed, else 0.
int compareReportRuns(const std::string& name, const BenchSet& set, const std::function<void()>& ours,
                      const std::function<void()>& reference);

// Forgets the program's peak memory so far (the generation of a set, say), and the peak since
// then in MB.
void resetPeakMemory();
long peakMemoryMb();
