#include "tests/support/PdfPages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace testing_support {

QString pdfPageToPng(const QString& pdfPath, const QString& name)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return {};
    const QString shots = qEnvironmentVariable("RK_SHOTS");
    const QString folder = shots.isEmpty() ? QFileInfo(pdfPath).absolutePath() : shots;
    QDir().mkpath(folder);
    const QString stem = QDir(folder).filePath(name);
    QProcess p;
    p.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                   pdfPath, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return stem + QStringLiteral(".png");
}

} // namespace testing_support
