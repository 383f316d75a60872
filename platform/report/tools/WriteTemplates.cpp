// Writes the shipped templates: `--json <dir>` as the schema's bill-<kind>.json and
// report-<id>.json sources, `--grf <dir>` as the files of the program's templates folder.
#include "platform/report/DefaultTemplates.h"
#include "platform/report/TemplateIo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

namespace {

// QSaveFile replaces the target only on commit(), so a failed open or write skips the commit and
// leaves an existing template as it was.
bool write(const QDir& dir, const QString& name, const rk::Template& t)
{
    QSaveFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(rk::TemplateIo::toJson(t)) >= 0 && file.commit();
}

// Stops at the first failure, since "ok &&" skips each later write; files already written stay in
// the folder.
bool writeAll(const QDir& dir, bool json)
{
    bool ok = dir.mkpath(QStringLiteral("."));
    for (int kind : rk::DefaultTemplates::billKinds())
        ok = ok && write(dir, json ? QStringLiteral("bill-%1.json").arg(kind) : rk::DefaultTemplates::billFileName(kind),
                         rk::DefaultTemplates::bill(kind));
    for (int id : rk::DefaultTemplates::reportIds())
        ok = ok && write(dir, json ? QStringLiteral("report-%1.json").arg(id) : rk::DefaultTemplates::reportFileName(id),
                         rk::DefaultTemplates::report(id));
    // The user report goes only into the templates folder; the JSON sources get bills and numbered
    // reports alone.
    if (!json)
        ok = ok && write(dir, rk::DefaultTemplates::userReportFileName(), rk::DefaultTemplates::userReport());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() counts the program's own name, so an option and a folder make three. The exit
    // code is 2 for wrong usage, 1 for a failed write and 0 when everything is written.
    if (args.size() != 3 || (args[1] != QLatin1String("--json") && args[1] != QLatin1String("--grf"))) {
        std::fprintf(stderr, "usage: pelvan_rktemplates --json|--grf <folder>\n");
        return 2;
    }
    if (!writeAll(QDir(args[2]), args[1] == QLatin1String("--json"))) {
        std::fprintf(stderr, "cannot write templates into %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
