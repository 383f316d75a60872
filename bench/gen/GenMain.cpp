// pelvan_gen --goods N --bills M --lines L [--seed N] [--limits] SET: writes a large account set
// for the benchmarks, into a file or onto a server.
#include "bench/gen/AccountSetGenerator.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* Usage =
    "usage: pelvan_gen [--goods N] [--bills M] [--lines L] [--seed N] [--limits] SET\n"
    "Writes a new account set SET (replacing it) with N goods (default 10000) and M bills\n"
    "(default 100000) of L lines each (default 10), for the benchmarks. SET is a file or the\n"
    "URI of an existing database on a server (postgresql://...) that the URI's role owns; its\n"
    "bills are saved through the set's functions. One seed (default 1) gives the same set\n"
    "wherever it is written. --limits gives every goods item a minimum and a maximum stock, so\n"
    "that many lie under their minimum.\n";

// Returns the code it is given, so that main can print and end in one statement: 0 on stdout for
// help, 2 on stderr for wrong arguments.
int usage(FILE* to, int code)
{
    std::fputs(Usage, to);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GenerateOptions options;
    QString set;
    // Held as a signed int because the loop writes its numbers through one int pointer; it goes
    // back to unsigned only once it is known not to be negative.
    int seed = int(options.seed);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Points at the variable the option sets, and is null when the argument is no numeric
        // option.
        int* number = !std::strcmp(arg, "--goods") ? &options.goods
            : !std::strcmp(arg, "--bills")         ? &options.bills
            : !std::strcmp(arg, "--lines")         ? &options.lines
            : !std::strcmp(arg, "--seed")          ? &seed
                                                   : nullptr;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))
            return usage(stdout, 0);
        if (!std::strcmp(arg, "--limits")) {
            options.stockLimits = true;
            continue;
        }
        // The value is the next argument and ++i steps past it: with --goods 500 my.set the loop
        // goes on at my.set. A numeric option standing last, an unknown option or a second set
        // name ends in the usage text.
        if (number && i + 1 < argc)
            *number = std::atoi(argv[++i]);
        else if (number || arg[0] == '-' || !set.isEmpty())
            return usage(stderr, 2);
        else
            set = QString::fromLocal8Bit(arg);
    }
    // Checked after the loop, so options and set name may come in either order. Zero bills is
    // accepted, while goods and lines need at least 1.
    if (set.isEmpty() || options.goods < 1 || options.bills < 0 || options.lines < 1 || seed < 0)
        return usage(stderr, 2);
    options.seed = unsigned(seed);
    QString error;
    if (!AccountSetGenerator::generate(set, options, &error)) {
        std::fprintf(stderr, "pelvan_gen: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("%s: %d goods, %d bills of %d lines, seed %u\n", set.toUtf8().constData(), options.goods, options.bills,
                options.lines, options.seed);
    return 0;
}
