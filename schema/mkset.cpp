// Builds an account set from the schema.
//   pelvan_mkset <output file> <stamp file>   the template account set, during the build
//   pelvan_mkset <server URI>                  a set in an empty database on a server
#include "platform/db/SetName.h"
#include "schema/AccountSetBuilder.h"
#include "schema/TemplateInstall.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int fail(const QString& error)
{
    std::fprintf(stderr, "pelvan_mkset: %s\n", error.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 2 && db::SetName::isServer(target)) {
        QString error;
        return schema::buildAccountSet(target, &error) ? 0 : fail(error);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelvan_mkset <output.qv> <stamp file>\n       pelvan_mkset <postgresql://...>\n");
        return 2;
    }
    const schema::InstallOutcome out = schema::installTemplate(target, QString::fromLocal8Bit(argv[2]));
    if (!out.ok)
        return fail(out.error);
    if (!out.note.isEmpty())
        std::printf("pelvan_mkset: %s\n", out.note.toLocal8Bit().constData());
    return 0;
}
