// Builds the template account set during the build: pelvan_mkset <output file>
#include "schema/AccountSetBuilder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelvan_mkset <output.qv>\n");
        return 2;
    }
    QString error;
    if (!schema::buildAccountSet(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "pelvan_mkset: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
