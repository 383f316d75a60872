// Builds the template account set during the build: pelvan_mkset <output file> <stamp file>
#include "schema/TemplateInstall.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelvan_mkset <output.qv> <stamp file>\n");
        return 2;
    }
    const schema::InstallOutcome out =
        schema::installTemplate(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!out.ok) {
        std::fprintf(stderr, "pelvan_mkset: %s\n", out.error.toLocal8Bit().constData());
        return 1;
    }
    if (!out.note.isEmpty())
        std::printf("pelvan_mkset: %s\n", out.note.toLocal8Bit().constData());
    return 0;
}
