// pelvan_gen --goods N --bills M --lines L [--limits] SET: writes a large account set for the
// benchmarks, into a file or into an empty database on a server.
#include "bench/gen/AccountSetGenerator.h"
#include "platform/db/SetName.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* Usage =
    "usage: pelvan_gen [--goods N] [--bills M] [--lines L] [--limits] FILE|URI\n"
    "Writes a new account set FILE (replacing it), or into the empty database a server URI\n"
    "(postgresql://...) names, with N goods (default 10000) and M bills\n"
    "(default 100000) of L lines each (default 10), for the benchmarks. --limits gives every\n"
    "goods item a minimum and a maximum stock, so that many lie under their minimum.\n";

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
    QString file;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int* number = !std::strcmp(arg, "--goods") ? &options.goods
            : !std::strcmp(arg, "--bills")         ? &options.bills
            : !std::strcmp(arg, "--lines")         ? &options.lines
                                                   : nullptr;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))
            return usage(stdout, 0);
        if (!std::strcmp(arg, "--limits")) {
            options.stockLimits = true;
            continue;
        }
        if (number && i + 1 < argc)
            *number = std::atoi(argv[++i]);
        else if (number || arg[0] == '-' || !file.isEmpty())
            return usage(stderr, 2);
        else
            file = QString::fromLocal8Bit(arg);
    }
    if (file.isEmpty() || options.goods < 1 || options.bills < 0 || options.lines < 1)
        return usage(stderr, 2);
    if (!db::SetName::isServer(file))
        QFile::remove(file);
    QString error;
    if (!AccountSetGenerator::generate(file, options, &error)) {
        std::fprintf(stderr, "pelvan_gen: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("%s: %d goods, %d bills of %d lines\n", file.toUtf8().constData(), options.goods, options.bills, options.lines);
    return 0;
}
