#include "platform/report/GridFeed.h"

#include "platform/report/GridSource.h"
#include "platform/report/Report.h"
#include "platform/report/ValueFormatter.h"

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
