#include "modules/report/ReportGrid.h"

#include "modules/report/ReportRows.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/grid/PackedRows.h"
#include "platform/ui/grid/RowBorder.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>
#include <string_view>

namespace reportgrid {

namespace {

ui::RowBorder rowBorder()
{
    ui::RowBorder border;
    border.color = QColor(162, 162, 162);
    border.left = border.top = border.right = border.inner = true;
    return border;
}

int styled(ui::FlexGrid& grid, int row, const QColor& background)
{
    drawRowBorder(grid, row);
    grid.setRowBackground(row, background);
    return row;
}

int appendStyled(ui::FlexGrid& grid, const QStringList& cells, const QColor& background)
{
    return styled(grid, grid.appendRow(cells.join(QLatin1Char('\t'))), background);
}

// The rows a column's widest figure is looked for in: every row of a short list; of a long one
// its first and last rows (where its 合计 stands) and rows spread evenly between, so that the
// window's thread does the same work however many rows the list has.
template <typename Look>
void forSampledRows(const ui::FlexGrid& grid, Look look)
{
    constexpr int kEnds = 200;       // rows looked at each end
    constexpr int kBetween = 1000;   // rows looked at between the ends
    const int first = grid.fixedRows();
    const int end = grid.rowCount();
    const int headEnd = std::min(end, first + kEnds);
    const int tail = std::max(headEnd, end - kEnds);
    const int step = std::max(1, (tail - headEnd + kBetween - 1) / kBetween);
    for (int row = first; row < headEnd; ++row)
        look(row);
    for (int row = headEnd; row < tail; row += step)
        look(row);
    for (int row = tail; row < end; ++row)
        look(row);
}

// The widths of the characters figures are written in, in fractions of a pixel as the font
// gives them. A figure is taken to be no wider than its characters side by side (rounded as a
// text's width is), so that only a text that could beat the widest so far is measured.
class FigureChars {
public:
    explicit FigureChars(const QFont& font)
    {
        const QFontMetricsF metrics(font);
        for (const char ch : std::string_view("0123456789,.-+%"))
            m_width[int(ch)] = metrics.horizontalAdvance(QLatin1Char(ch));
    }

    // The most `text` may take; any other character leaves it to be measured.
    int bound(const QString& text) const
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            const qreal width = ch.unicode() < kTable ? m_width[ch.unicode()] : 0;
            if (width <= 0)
                return std::numeric_limits<int>::max();
            sum += width;
        }
        return qRound(sum);
    }

private:
    static constexpr int kTable = 128;
    qreal m_width[kTable] = {};
};

// Pixels the widest figure of a column takes, with the cell's text margins and grid line as
// the grid's own fitting counts them. Rows a long list has not read yet stay unread: the 合计
// row, read with the first page, sets the widths of the amounts.
int widestFigure(const ui::FlexGrid& grid, int col, const QFontMetrics& metrics, const FigureChars& chars)
{
    constexpr int kPadding = 10;
    int widest = 0;
    forSampledRows(grid, [&](int row) {
        if (!grid.isRowRead(row) || grid.isRowHidden(row))
            return;
        const QString text = grid.displayText(row, col);
        if (chars.bound(text) > widest)
            widest = std::max(widest, metrics.horizontalAdvance(text));
    });
    return widest > 0 ? widest + kPadding : 0;
}

} // namespace

void layout(ui::FlexGrid& grid, const QList<Column>& columns, Widths widths)
{
    grid.setRowCount(grid.fixedRows());
    grid.setColumnCount(int(columns.size()));
    const bool twoRows = grid.fixedRows() > 1;
    for (int c = 0; c < columns.size(); ++c) {
        const Column& column = columns.at(c);
        grid.setText(0, c, column.head0);
        if (twoRows)
            grid.setText(1, c, column.head1.isEmpty() ? column.head0 : column.head1);
        grid.setHeaderAlign(c, ui::Align::Center);
        grid.setColumnAlign(c, column.align);
        grid.setColumnFormat(c, column.format);
        grid.setColumnHidden(c, column.hidden);
        if (widths == Widths::Set && column.width > 0)
            grid.setColumnWidthTwips(c, column.width);
        if (twoRows)
            grid.setMergeDown(c, column.head1.isEmpty());
    }
    if (twoRows)
        grid.setMergeAcross(0, true);
    for (int r = 0; r < grid.fixedRows(); ++r)
        drawRowBorder(grid, r);
}

void fill(ui::FlexGrid& grid, const ReportRows& rows)
{
    grid.setRowCount(grid.fixedRows());
    grid.beginBulk();
    for (int i = 0; i < rows.rows.size(); ++i) {
        if (rows.isTotalLook(i))
            appendTotalRow(grid, rows.rows.at(i));
        else
            appendDataRow(grid, rows.rows.at(i));
    }
    grid.endBulk();
    showFilled(grid);
}

void widenToFigures(ui::FlexGrid& grid)
{
    const QFontMetrics metrics(grid.view()->font());
    const FigureChars chars(grid.view()->font());
    for (int col = 0; col < grid.columnCount(); ++col) {
        if (grid.isColumnHidden(col) || !grid.isNumberColumn(col))
            continue;
        const int needed = ui::GridUnits::pixelsToTwips(widestFigure(grid, col, metrics, chars),
                                                        ui::GridUnits::screenDpi());
        if (needed > grid.columnWidthTwips(col))
            grid.setColumnWidthTwips(col, needed);
    }
}

void showFilled(ui::FlexGrid& grid)
{
    widenToFigures(grid);
    int first = grid.fixedRows();
    while (first < grid.rowCount() && grid.isRowHidden(first))
        ++first;
    if (first >= grid.rowCount())
        return;
    grid.setCurrentRow(first);
    grid.setTopRow(first);
}

QString quantityFormat(int decimals)
{
    if (decimals <= 0)
        return QStringLiteral("#,###");
    return QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('#'));
}

QString priceFormat(int decimals)
{
    return decimals > 0 ? quantityFormat(decimals) : AmountFormat;
}

void drawRowBorder(ui::FlexGrid& grid, int row)
{
    grid.setRowBorder(row, rowBorder());
}

int appendDataRow(ui::FlexGrid& grid, const QStringList& cells)
{
    return appendStyled(grid, cells, DataBackground);
}

int rowLook(bool total, bool hidden)
{
    return (total ? 1 : 0) + (hidden ? 2 : 0);
}

void appendRows(ui::FlexGrid& grid, ui::PackedRows&& rows)
{
    const ui::RowBorder border = rowBorder();
    grid.model()->appendRows(std::move(rows), {{DataBackground, border}, {TotalBackground, border},
                                               {DataBackground, border, true}, {TotalBackground, border, true}});
}

void showRows(ui::FlexGrid& grid, std::shared_ptr<ui::RowSource> rows, std::vector<ui::FlexRow> unread)
{
    grid.model()->setRowSource(std::move(rows), {DataBackground, rowBorder()}, std::move(unread));
}

int appendTotalRow(ui::FlexGrid& grid, const QStringList& cells)
{
    return appendStyled(grid, cells, TotalBackground);
}

QString cellNumber(double value)
{
    return ui::DisplayFormat::decimalText(value);
}

} // namespace reportgrid
