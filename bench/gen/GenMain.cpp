// pelvan_gen --goods N --bills M --lines L FILE: writes a large account set for the benchmarks.
#include "bench/gen/AccountSetGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GenerateOptions options;
    QString file;
    for (int i = 1; i < argc; ++i) {
        auto number = [&](int& target) { if (i + 1 < argc) target = std::atoi(argv[++i]); };
        if (!std::strcmp(argv[i], "--goods"))
            number(options.goods);
        else if (!std::strcmp(argv[i], "--bills"))
            number(options.bills);
        else if (!std::strcmp(argv[i], "--lines"))
            number(options.lines);
        else
            file = QString::fromLocal8Bit(argv[i]);
    }
    if (file.isEmpty() || options.goods < 1 || options.bills < 0 || options.lines < 1) {
        std::fprintf(stderr, "usage: pelvan_gen --goods N --bills M --lines L FILE\n");
        return 2;
    }
    QFile::remove(file);
    QString error;
    if (!AccountSetGenerator::generate(file, options, &error)) {
        std::fprintf(stderr, "pelvan_gen: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("%s: %d goods, %d bills of %d lines\n", file.toUtf8().constData(), options.goods, options.bills, options.lines);
    return 0;
}
