/*
 * Looks at a finished PDF through two poppler tools: one draws its first page, the other lists its
 * words with their boxes. A missing tool, a timeout of 60 seconds or a nonzero exit code gives an
 * empty result without failing the test, so callers must check for it.
 */
#include "tests/support/PdfPages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
    // With -singlefile the tool adds no page number to the name, so the picture is exactly the
    // stem plus ".png".
    p.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                   pdfPath, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return stem + QStringLiteral(".png");
}

QList<PdfWord> pdfWords(const QString& pdfPath)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Matches page starts as well as words, in document order, so each word belongs to the last
    // page counted before it.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        // &amp; is decoded last: "&amp;lt;" stands for the text "&lt;" and would turn into "<" if
        // it came first.
        text.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({page, text,
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

} // namespace testing_support
