#include "platform/report/GridFeed.h"

#include "platform/report/CellFit.h"
#include "platform/report/Fonts.h"
#include "platform/report/GridSource.h"
#include "platform/report/Report.h"
#include "platform/report/ValueFormatter.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rk {

namespace {

std::vector<int> visibleColumns(const GridSource& grid)
{
    std::vector<int> cols;
    for (int c = 0; c < grid.cols(); ++c)
        if (!grid.colHidden(c))
            cols.push_back(c);
    return cols;
}

void setWidths(Report& report, const GridSource& grid, const std::vector<int>& cols, WidthMode mode)
{
    qint64 gridTotal = 0;
    for (int c : cols)
        gridTotal += grid.colWidth(c);
    qint64 templateTotal = 0;
    for (int n = 1; n <= report.columnCount(); ++n)
        templateTotal += report.columnWidth(n);
    if (mode == WidthMode::ScaleToTemplate && gridTotal == 0)
        return;
    // Eight decimals, ties to even, as the widths were always scaled.
    const double ratio = mode == WidthMode::AsGrid
                             ? 1.0
                             : std::nearbyint(double(templateTotal) / double(gridTotal) * 1e8) / 1e8;
    for (size_t n = 0; n < cols.size(); ++n)
        report.setColumnWidth(int(n) + 1, int(std::lround(ratio * grid.colWidth(cols[n]))));
}

// The most places a column of figures shows on the screen from `firstRow` on.
int shownPlaces(const GridSource& grid, int col, int firstRow)
{
    constexpr int kMostPlaces = 10;
    int places = 0;
    for (int r = firstRow; r < grid.rows() && places < kMostPlaces; ++r) {
        const QString text = grid.displayText(r, col);
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        qsizetype digits = 0;
        while (dot + 1 + digits < text.size() && text.at(dot + 1 + digits).isDigit())
            ++digits;
        places = std::max(places, int(digits));
    }
    return places;
}

// `format` with room for `places` decimals: a price the list shows to 6 places prints to 6
// places, whatever places the template was made with. Places it already shows stay.
QString withPlaces(const QString& format, int places)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    qsizetype end = dot < 0 ? format.size() : dot + 1;
    while (end < format.size() && (format.at(end) == QLatin1Char('0') || format.at(end) == QLatin1Char('#')))
        ++end;
    const qsizetype kept = dot < 0 ? 0 : end - dot - 1;
    if (kept >= places)
        return format;
    const QString more = (dot < 0 ? QStringLiteral(".") : QString()) + QString(places - kept, QLatin1Char('#'));
    return format.left(end) + more + format.mid(end);
}

// Each column of figures prints with the places its grid column shows.
void setPlaces(Report& report, const GridSource& grid, const std::vector<int>& cols, int firstRow)
{
    for (size_t n = 0; n < cols.size() && int(n) < report.columnCount(); ++n) {
        const QString format = report.columnFormat(int(n) + 1);
        if (format.isEmpty() || !grid.figureColumn(cols[n]))
            continue;
        report.setColumnFormat(int(n) + 1, withPlaces(format, shownPlaces(grid, cols[n], firstRow)));
    }
}

// The room in twips the longest figure of a column takes printed at the smallest size, with the
// cell's padding: narrower, it prints as "###".
int figureRoom(const GridSource& grid, int col, int firstRow, const QString& format, const QFont& smallest)
{
    QString longest;
    for (int r = firstRow; r < grid.rows(); ++r) {
        const QString text = grid.cellText(r, col);
        if (text.size() > longest.size())
            longest = text;
    }
    if (longest.isEmpty())
        return 0;
    const QString printed = ValueFormatter(FieldType::Float, format, false)(longest);
    constexpr int kPaddings = 2 * 40 + 20;
    return int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(printed))) + kPaddings;
}

// A column of figures too narrow for its longest figure even at the smallest print size takes
// the room it lacks from the other columns, in proportion to what they have to spare: a text
// column keeps half its width, a column of figures its own room. Where the page has no such
// room, the widths stay.
void fitFigures(Report& report, const GridSource& grid, const std::vector<int>& cols, int firstRow)
{
    const Template& t = report.tmpl();
    QFont smallest = twipFont(t.grid.font.resolvedOver(t.font));
    smallest.setPixelSize(int(CellFit::kMinimumPoints * 20));
    const int count = std::min(int(cols.size()), report.columnCount());
    qint64 total = 0;
    for (int n = 1; n <= count; ++n)
        total += report.columnWidth(n);
    const int body = t.page.bodyRect().width();
    // The page scales wider columns down to its body when printed.
    const double scale = t.grid.fitWidth && total > body && body > 0 ? double(total) / body : 1.0;
    std::vector<int> keep(size_t(count), 0);
    qint64 lacking = 0;
    qint64 spare = 0;
    for (int n = 1; n <= count; ++n) {
        const int width = report.columnWidth(n);
        const bool figures = grid.figureColumn(cols[size_t(n - 1)]);
        keep[size_t(n - 1)] = figures ? int(std::ceil(scale * figureRoom(grid, cols[size_t(n - 1)], firstRow, report.columnFormat(n), smallest)))
                                      : width / 2;
        if (keep[size_t(n - 1)] > width)
            lacking += keep[size_t(n - 1)] - width;
        else
            spare += width - keep[size_t(n - 1)];
    }
    if (lacking == 0 || spare < lacking)
        return;
    for (int n = 1; n <= count; ++n) {
        const int width = report.columnWidth(n);
        const int kept = keep[size_t(n - 1)];
        report.setColumnWidth(n, kept > width ? kept : width - int(std::ceil(double(width - kept) * lacking / spare)));
    }
}

void fill(Field field, const QString& text)
{
    switch (field.type()) {
    case FieldType::Text:
        field.setText(text);
        break;
    case FieldType::DateTime:
        if (const QDateTime dt = ValueFormatter::toDateTime(text); !text.isEmpty() && dt.isValid())
            field.setDateTime(dt);
        break;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Currency:
        field.setText(text.isEmpty() ? QStringLiteral("0") : text);
        break;
    case FieldType::Boolean:
        break;
    }
}

} // namespace

void feedGrid(Report& report, const GridSource& grid, int firstRow, WidthMode mode)
{
    const std::vector<int> cols = visibleColumns(grid);
    setWidths(report, grid, cols, mode);
    setPlaces(report, grid, cols, firstRow);
    fitFigures(report, grid, cols, firstRow);
    for (int r = firstRow; r < grid.rows(); ++r) {
        if (grid.rowHidden(r))
            continue;
        report.appendRecord();
        for (size_t n = 0; n < cols.size(); ++n) {
            const Field field = report.fieldByName(QStringLiteral("f%1").arg(n + 1));
            if (!field.isNull())
                fill(field, grid.cellText(r, cols[n]));
        }
        report.postRecord();
    }
}

} // namespace rk
