// report: 10,000 records of the bill in/out summary template paginated, the first page painted
// and the whole PDF written through the report kit; the reference draws the same rows as plain
// text lines straight into a PDF writer, one line per record.
#include "BenchCommand.h"

#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRecords = 10000;
constexpr int kFields = 10;

// The text depends on nothing but record and field, so both sides draw the same rows and a
// repeated fetch gives the same report.
QString cell(int record, int field)
{
    switch (field) {
    // The remainder keeps the day between 01 and 28: record 30 gives 2024-05-03.
    case 1: return QStringLiteral("2024-05-%1").arg(record % 28 + 1, 2, 10, QLatin1Char('0'));
    case 2: return QStringLiteral("%1").arg(100000 + record);
    case 3: return QStringLiteral("货品%1").arg(record);
    case 4: return QStringLiteral("M%1").arg(record % 50);
    case 5: return QStringLiteral("个");
    // Fields 6 to 10 are amounts: record 100 has remainder 3, so field 6 is 3.75 + 6, or 9.75.
    default: return QString::number((record % 97) * 1.25 + field, 'f', 2);
    }
}

void fill(rk::Report& report)
{
    for (int r = 0; r < kRecords; ++r) {
        report.appendRecord();
        for (int f = 1; f <= kFields; ++f)
            report.fieldByName(QStringLiteral("f%1").arg(f)).setText(cell(r, f));
        report.postRecord();
    }
}

void ours(const QString& pdf, bool printPhases)
{
    QElapsedTimer timer;
    timer.start();
    rk::Report report;
    report.setTemplate(rk::DefaultTemplates::report(62));
    // Connected before generate, which gets its records through this signal.
    QObject::connect(&report, &rk::Report::fetchRecord, [&report] { fill(report); });
    report.generate();
    const int pages = report.pageCount();
    const qint64 paginated = timer.elapsed();
    QImage first(1240, 1754, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    first.fill(Qt::white);
    {
        // The block ends the painter before the clock is read, so the first page's time covers all
        // its painting.
        QPainter painter(&first);
        report.renderPage(painter, 0);
    }
    const qint64 painted = timer.elapsed();
    // Export runs the fetch again, as every print path does.
    report.exportPdf(pdf);
    // The clock runs through without a restart, so each later phase is a difference: 300 ms at
    // pagination and 320 after painting make 20 for the first page.
    if (printPhases)
        std::printf("report: %d pages; pagination %lld ms, first page %lld ms, whole PDF %lld ms\n", pages,
                    static_cast<long long>(paginated), static_cast<long long>(painted - paginated),
                    static_cast<long long>(timer.elapsed() - painted));
}

void reference(const QString& pdf)
{
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    QPainter painter(&writer);
    const int lineHeight = painter.fontMetrics().height();
    // The four lines held back make the margins. With a height of 3000 and lines of 50 a page
    // takes 56 lines, the first baseline at 100 and the last at 2850.
    const int linesPerPage = writer.height() / lineHeight - 4;
    for (int r = 0; r < kRecords; ++r) {
        // The writer already starts on a page, so record 0 must not ask for one.
        if (r > 0 && r % linesPerPage == 0)
            writer.newPage();
        QStringList cells;
        for (int f = 1; f <= kFields; ++f)
            cells << cell(r, f);
        painter.drawText(0, (r % linesPerPage + 2) * lineHeight, cells.join(QStringLiteral("  ")));
    }
}

int run()
{
    QTemporaryDir dir;
    const QString oursPdf = dir.filePath(QStringLiteral("ours.pdf"));
    const QString referencePdf = dir.filePath(QStringLiteral("reference.pdf"));
    // A run apart from the comparison prints the phases, so the compared runs print nothing of
    // their own.
    ours(oursPdf, true);
    compareRuns("report", [&] { ours(oursPdf, false); }, [&] { reference(referencePdf); });
    return 0;
}

const BenchCommand command("report", run);

} // namespace
