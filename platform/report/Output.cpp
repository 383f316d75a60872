/*
 * Carries pages from a PageSource to a printer or a PDF, and converts page setups to and from Qt's
 * layouts. Both outputs paint in twips through one scaling helper and number pages from 1. Once
 * the painter has ended, a PDF's text maps are mended in the finished file, so a failure there
 * makes the whole output report false. The dialogs work on a QPrinter, from which the chosen paper
 * and orientation are read back.
 */
#include "platform/report/Output.h"

#include "platform/report/RadicalIdeographs.h"

#include "platform/ui/prompts/PromptService.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace rk {

namespace {

// A point is 20 twips. The fuzzy match lets a size rounded to whole twips still be recognised:
// 11906 × 16838 becomes 595.3 × 841.9 points and counts as A4, not as a custom size.
QPageSize pageSizeOf(QSize portraitTwips)
{
    return QPageSize(QSizeF(portraitTwips.width() / 20.0, portraitTwips.height() / 20.0), QPageSize::Point,
                     QString(), QPageSize::FuzzyMatch);
}

QString paperName(const QPageSize& size)
{
    switch (size.id()) {
    case QPageSize::A4: return QStringLiteral("A4");
    case QPageSize::A5: return QStringLiteral("A5");
    case QPageSize::B5: return QStringLiteral("B5");
    case QPageSize::Letter: return QStringLiteral("Letter");
    default: return QStringLiteral("Custom");
    }
}

// Returns the shorter side as the width, whichever way round the paper was defined.
QSize portraitTwips(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const QSize t(boundedTwipsFromMm(mm.width(), 0), boundedTwipsFromMm(mm.height(), 0));
    return t.width() > t.height() ? t.transposed() : t;
}

// Qt wants the upright size plus an orientation, so a wide page is turned first. Margins are zero
// because the pages bring their own.
QPageLayout pageLayoutOf(QSize twips)
{
    const bool landscape = twips.width() > twips.height();
    return QPageLayout(pageSizeOf(landscape ? twips.transposed() : twips),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The code point a ToUnicode entry should carry: Qt names a glyph by the lowest code point
// that maps to it, so CJK fonts give a radical (U+2F0A for 入, U+2ED4 for 门) and a tab for
// the space; copied or extracted text would then differ from the printed one.
QByteArray mendedCodePoint(const QByteArray& hex)
{
    bool ok = false;
    const uint code = hex.toUInt(&ok, 16);
    if (!ok)
        return hex;
    if (code == 0x09)
        return QByteArrayLiteral("0020");
    const char16_t ideograph = code <= 0xFFFF ? ideographOfRadical(char16_t(code)) : 0;
    if (ideograph == 0)
        return hex;
    // Padded to four digits so the entry keeps its length: 2F0A becomes 5165.
    return QByteArray::number(uint(ideograph), 16).toUpper().rightJustified(4, '0');
}

// Rewrites the destinations of one bfchar or bfrange line; the glyph numbers before them stay.
QByteArray mendedCMapLine(const QByteArray& line, int sourceTokens)
{
    // Only tokens of exactly four hex digits match; other text is copied through as it stands.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    QString text = QString::fromLatin1(line);
    QString out;
    int last = 0;
    int seen = 0;
    for (QRegularExpressionMatchIterator it = hex.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QByteArray code = m.captured(1).toLatin1();
        // The first `sourceTokens` matches are glyph numbers and pass unchanged. With two of them,
        // <0003> <0003> <0009> becomes <0003> <0003> <0020>.
        out += QLatin1Char('<') + QString::fromLatin1(seen++ < sourceTokens ? code : mendedCodePoint(code)) + QLatin1Char('>');
        last = int(m.capturedEnd());
    }
    out += text.mid(last);
    return out.toLatin1();
}

// Mends the ToUnicode maps of a PDF Qt has written, in place: every entry keeps its length,
// so no offset of the file moves.
bool mendPdfText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    const QByteArray original = data;
    qsizetype from = 0;
    while ((from = data.indexOf("begincmap", from)) >= 0) {
        const qsizetype end = data.indexOf("endcmap", from);
        if (end < 0)
            break;
        QList<QByteArray> lines = data.mid(from, end - from).split('\n');
        // Zero outside a bfchar or bfrange section, so lines such as the code space range are left
        // alone.
        int sourceTokens = 0;
        for (QByteArray& line : lines) {
            if (line.endsWith("beginbfrange"))
                sourceTokens = 2;
            else if (line.endsWith("beginbfchar"))
                sourceTokens = 1;
            else if (line.startsWith("endbf"))
                sourceTokens = 0;
            else if (sourceTokens > 0)
                line = mendedCMapLine(line, sourceTokens);
        }
        const QByteArray mended = lines.join('\n');
        data.replace(from, end - from, mended);
        // Moves past the map just handled, so that the search does not find the same one again.
        from += mended.size();
    }
    if (data == original)
        return true;
    // Writing over the old bytes from the start is enough, without truncating, because the length
    // has not changed.
    return file.seek(0) && file.write(data) == data.size();
}

// Save and restore keep the scale from multiplying from one page to the next.
void renderScaled(const PageSource& source, QPainter& painter, int page, double unitsPerTwip)
{
    painter.save();
    painter.scale(unitsPerTwip, unitsPerTwip);
    source.renderPage(painter, page);
    painter.restore();
}

} // namespace

QPageLayout toPageLayout(const PageSetup& page)
{
    const QMargins& m = page.margins;
    return QPageLayout(pageSizeOf(page.portraitSize), page.orientation,
                       QMarginsF(m.left() / 20.0, m.top() / 20.0, m.right() / 20.0, m.bottom() / 20.0),
                       QPageLayout::Point);
}

bool runPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("rkPrintDialog"));
    return ui::prompts().exec(dialog) == QDialog::Accepted;
}

PageSetup printerPaper(const PageSetup& page, const QPrinter& printer)
{
    PageSetup chosen = page;
    const QPageLayout layout = printer.pageLayout();
    // A paper wider than long (a label roll's) is kept as it was given, not turned upright.
    const QSize picked = portraitTwips(layout.pageSize());
    // Both sizes are compared upright. A 2268 × 1701 label is compared as 1701 × 2268, and if the
    // printer has that paper the page keeps its wide size and its paper name. The slack of 2 twips
    // absorbs rounding between millimetres, points and twips.
    const QSize kept = page.portraitSize.width() > page.portraitSize.height() ? page.portraitSize.transposed() : page.portraitSize;
    if (std::abs(picked.width() - kept.width()) > 2 || std::abs(picked.height() - kept.height()) > 2) {
        chosen.portraitSize = picked;
        chosen.paper = paperName(layout.pageSize());
    }
    chosen.orientation = layout.orientation();
    return chosen;
}

bool printPages(const PageSource& source, QPrinter& printer)
{
    const int count = source.pageCount();
    if (count < 1)
        return false;
    int from = 1;
    int to = count;
    // A first page of 0 means no range was set, so everything prints.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qBound(1, printer.fromPage(), count);
        // Held between the first page and the count: of 5 pages, a range of 4 to 9 prints 4 and 5,
        // and an end of 0 means the last page.
        to = qBound(from, printer.toPage() > 0 ? printer.toPage() : count, count);
    }
    // A printer that makes copies itself gets the pages once; otherwise the whole range is
    // repeated here, copy after copy.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    // Pages carry their own margins: paint from the paper's corner.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Device dots per twip: at 600 dpi about 0.417.
    const double scale = printer.resolution() / 1440.0;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            // Beginning the painter already opened the first sheet, so a new page is asked for
            // only before the later ones, including the first page of a further copy.
            if (!first && !printer.newPage())
                return false;
            first = false;
            renderScaled(source, painter, page, scale);
        }
    }
    // The painter must end first, since that completes the PDF which mendPdfText then reopens.
    if (!painter.end())
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return mendPdfText(printer.outputFileName());
    return true;
}

bool writePdf(const PageSource& source, const QString& path, const QString& title)
{
    const int count = source.pageCount();
    if (count < 1)
        return false;
    QPdfWriter writer(path);
    writer.setResolution(1440);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Pelvan"));
    // Set before the painter begins so that it governs the first page; later layouts are likewise
    // set before newPage, which lets pages differ in size.
    writer.setPageLayout(pageLayoutOf(source.pageSizeTwips(1)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 1; page <= count; ++page) {
        if (page > 1) {
            writer.setPageLayout(pageLayoutOf(source.pageSizeTwips(page)));
            writer.newPage();
        }
        renderScaled(source, painter, page, 1.0);
    }
    return painter.end() && mendPdfText(path);
}

bool pageSetupDialog(PageSetup& page, QWidget* parent)
{
    // A scratch printer that carries the setup into the dialog and the choice back out.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(toPageLayout(page));
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("rkPageSetupDialog"));
    if (ui::prompts().exec(dialog) != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    page.paper = paperName(layout.pageSize());
    page.portraitSize = portraitTwips(layout.pageSize());
    page.orientation = layout.orientation();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    page.margins = QMargins(boundedTwipsFromMm(m.left(), 0), boundedTwipsFromMm(m.top(), 0),
                            boundedTwipsFromMm(m.right(), 0), boundedTwipsFromMm(m.bottom(), 0));
    return true;
}

} // namespace rk
