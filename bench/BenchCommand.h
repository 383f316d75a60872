#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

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

// The reference of the data benchmarks: runs `sql` on the file with the bare SQLite API and
// reads every value as text; throws when it fails or reads nothing.
void readRaw(const QString& path, const char* sql);

// Times ours and the reference with Google Benchmark (fastest of a few runs), prints both
// and the closing "ratio" line; returns the ratio.
double compareRuns(const std::string& name, const std::function<void()>& ours,
                   const std::function<void()>& reference, int iterations = 3);
