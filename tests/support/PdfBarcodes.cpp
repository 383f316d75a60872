/*
 * Turns a PDF into page pictures, cuts each into a grid of cells and has an outside decoder read
 * every cell. Both tools go through run(), which reports a failure to the running test and returns
 * nothing; that ends the whole reading with an empty list. The pictures are written beside the PDF
 * and are not removed here.
 */
#include "tests/support/PdfBarcodes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>

namespace testing_support {

namespace {

// Runs `program`; its standard output, or nothing (and a failure) when it does not end well.
std::optional<QByteArray> run(const QString& program, const QStringList& args, const QList<int>& fine)
{
    const QString tool = QStandardPaths::findExecutable(program);
    if (tool.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed: run ./scripts/install-deps";
        return std::nullopt;
    }
    QProcess p;
    p.start(tool, args);
    // `fine` lists the exit codes that count as success, as these differ by tool.
    if (!p.waitForFinished(120000) || !fine.contains(p.exitCode())) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

// What zbarimg reads in one picture; it ends with 4 when it finds nothing.
std::optional<QString> read(const QString& png)
{
    // Accepting 4 makes an empty cell an empty text instead of a test failure.
    const std::optional<QByteArray> out = run(
        QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Supca.enable"), png}, {0, 4});
    if (!out)
        return std::nullopt;
    // Each symbol is a line of its own: "123\n456\n" becomes "123|456".
    return QString::fromUtf8(*out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('|'));
}

} // namespace

QList<QStringList> barcodesInPdf(const QString& pdfPath, int columns, int rows, int dpi)
{
    const QDir dir = QFileInfo(pdfPath).absoluteDir();
    const QString stem = QFileInfo(pdfPath).completeBaseName() + QStringLiteral("-page");
    if (!run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdfPath,
                                          dir.filePath(stem)},
             {0}))
        return {};
    QList<QStringList> found;
    // pdftoppm pads page numbers to one width, as in -01 to -12, so order by name is page order.
    for (const QString& page : dir.entryList({stem + QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QImage image(dir.filePath(page));
        QStringList cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Integer division drops remainders: 1000 pixels in 3 columns give cells 333 wide
                // at 0, 333 and 666, and the last pixel column goes unread.
                const QRect cell(c * image.width() / columns, r * image.height() / rows, image.width() / columns,
                                 image.height() / rows);
                const QString png = dir.filePath(QStringLiteral("cell-%1-%2-%3.png").arg(page).arg(r).arg(c));
                if (!image.copy(cell).save(png))
                    ADD_FAILURE() << "cannot write " << png.toStdString();
                const std::optional<QString> text = read(png);
                // Gives up the pages already read too, so a caller never gets a partial list.
                if (!text)
                    return {};
                cells << *text;
            }
        found << cells;
    }
    return found;
}

} // namespace testing_support
