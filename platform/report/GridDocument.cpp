/*
 * Turns a grid into pages in three steps: snapshot() copies the visible cells, cutPages() splits
 * columns and data rows into pages, and pageOps() lists what one page shows, for painting and text
 * extraction alike. Lengths are in twips, and after the snapshot rows and columns are counted by
 * visible index, header rows first. Pages are cut for the page setup of that moment, so print()
 * cuts them again once the printer's paper is known.
 */
#include "platform/report/GridDocument.h"

#include "platform/report/CellFit.h"
#include "platform/report/Fonts.h"
#include "platform/report/GridSource.h"
#include "platform/report/Output.h"
#include "platform/report/Texts.h"
#include "platform/ui/prompts/PromptService.h"

#include <QPainter>
#include <algorithm>
#include <QPrinter>

namespace rk {

namespace {

// Taken off both sides of a cell when fitting, checking for narrow columns and painting; the three
// must agree, or a text that was found to fit would not.
constexpr int kPadding = 40;
constexpr int kBorder = 10;
constexpr int kHeaderGap = 300;
constexpr int kHeaderLine = 360;
constexpr int kFooterAboveFoot = 600;
const QColor kBorderColor(160, 160, 160);

FontDef fontDefOf(const QFont& f)
{
    FontDef d;
    d.family = f.family();
    // pointSizeF() is -1 for a font set in pixels; those are converted at 96 to the inch, so 16
    // pixels become 12 points.
    d.size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    d.bold = f.bold();
    d.italic = f.italic();
    d.underline = f.underline();
    return d;
}

// Logical index -> visible index, -1 for hidden ones.
template <typename Hidden>
std::vector<int> visibleIndex(int count, Hidden hidden, std::vector<int>* logical)
{
    // With the middle one of three hidden, the map is 0, -1, 1 and the logical list is 0, 2.
    std::vector<int> map(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        if (!hidden(i)) {
            map[size_t(i)] = int(logical->size());
            logical->push_back(i);
        }
    }
    return map;
}

// First and last visible index inside a logical range; (-1, -1) when none is shown.
std::pair<int, int> visibleRange(const std::vector<int>& map, int first, int last)
{
    // Hidden ends shrink the range: with the map 0, -1, 1, the logical range 1 to 2 gives (1, 1).
    int lo = -1;
    int hi = -1;
    for (int i = qMax(0, first); i <= last && i < int(map.size()); ++i) {
        if (map[size_t(i)] < 0)
            continue;
        if (lo < 0)
            lo = map[size_t(i)];
        hi = map[size_t(i)];
    }
    return {lo, hi};
}

// Greedy runs of sizes that fit in `room`; each run takes at least one item.
std::vector<std::pair<int, int>> runs(const std::vector<int>& sizes, int first, int end, int room)
{
    std::vector<std::pair<int, int>> out;
    for (int start = first; start < end;) {
        int used = 0;
        int stop = start;
        // Sizes 400, 400, 300 in a room of 800 give [0, 2) and [2, 3). Taking the first item
        // regardless of its size keeps the outer loop moving when one alone exceeds the room.
        while (stop < end && (stop == start || used + sizes[size_t(stop)] <= room))
            used += sizes[size_t(stop++)];
        out.emplace_back(start, stop);
        start = stop;
    }
    return out;
}

} // namespace

GridDocument::GridDocument()
{
    m_page.margins = QMargins(500, 1500, 500, 700);
}

void GridDocument::setMargins(int left, int top, int right, int bottom)
{
    m_page.margins = QMargins(left, top, right, bottom);
}

void GridDocument::setOrientation(int orientation)
{
    m_page.orientation = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int GridDocument::orientation() const
{
    return m_page.orientation == QPageLayout::Landscape ? 1 : 0;
}

void GridDocument::setPageHeader(const QString& leftCentreRight)
{
    // Missing parts read as empty, so "|Title" fills only the centre; parts after the third are
    // dropped.
    const QStringList parts = leftCentreRight.split(QLatin1Char('|'));
    for (int i = 0; i < 3; ++i)
        m_header[i] = parts.value(i);
}

void GridDocument::setPageFooter(const QString& pattern)
{
    m_footer = pattern;
}

// Drops the snapshot and its pages but keeps the page setup and the header and footer texts.
void GridDocument::startDoc()
{
    m_widths.clear();
    m_figures.clear();
    m_heights.clear();
    m_cells.clear();
    m_pages.clear();
    m_fixed = 0;
}

// A second call replaces the first grid rather than adding to it.
void GridDocument::drawGrid(const GridSource& grid)
{
    snapshot(grid);
    cutPages();
}

void GridDocument::snapshot(const GridSource& grid)
{
    std::vector<int> cols;
    std::vector<int> rows;
    const std::vector<int> colMap = visibleIndex(grid.cols(), [&](int c) { return grid.colHidden(c); }, &cols);
    const std::vector<int> rowMap = visibleIndex(grid.rows(), [&](int r) { return grid.rowHidden(r); }, &rows);
    m_font = twipFont(fontDefOf(grid.font()));
    m_widths.clear();
    m_figures.clear();
    for (int c : cols) {
        m_widths.push_back(grid.colWidth(c));
        m_figures.push_back(grid.figureColumn(c));
    }
    m_heights.clear();
    m_fixed = 0;
    m_cells.clear();
    m_cells.reserve(rows.size());
    for (int r : rows) {
        m_heights.push_back(grid.rowHeight(r));
        const bool header = r < grid.fixedRows();
        m_fixed += header ? 1 : 0;
        std::vector<Cell> line;
        line.reserve(cols.size());
        for (int c : cols) {
            Cell cell{grid.displayText(r, c), grid.alignment(r, c), grid.background(r, c), {}};
            const int vr = rowMap[size_t(r)];
            const int vc = colMap[size_t(c)];
            cell.span = QRect(vc, vr, 1, 1);
            if (header) {
                const QRect s = grid.span(r, c);
                // Spans come in logical indices and are narrowed to what is visible: a title over
                // columns 1 to 3 with column 2 hidden becomes two columns wide.
                const auto [left, right] = visibleRange(colMap, s.left(), s.right());
                const auto [top, bottom] = visibleRange(rowMap, s.top(), s.bottom());
                if (left >= 0 && top >= 0)
                    cell.span = QRect(QPoint(left, top), QPoint(right, bottom));
            }
            line.push_back(std::move(cell));
        }
        m_cells.push_back(std::move(line));
    }
}

void GridDocument::cutPages()
{
    m_pages.clear();
    if (m_widths.empty())
        return;
    const QRect body = m_page.bodyRect();
    int headerHeight = 0;
    for (int r = 0; r < m_fixed; ++r)
        headerHeight += m_heights[size_t(r)];
    const int rowCount = int(m_heights.size());
    // Header rows repeat on each page, so data rows get only the height left below them.
    auto chunks = runs(m_heights, m_fixed, rowCount, body.height() - headerHeight);
    // A grid without data rows still gets pages, showing its header rows alone.
    if (chunks.empty())
        chunks.emplace_back(m_fixed, m_fixed);
    // Columns form the outer loop, which makes the pages run down first: with three row chunks,
    // page 4 starts the second set of columns.
    for (const auto& [firstCol, endCol] : runs(m_widths, 0, int(m_widths.size()), body.width()))
        for (const auto& [firstRow, endRow] : chunks)
            m_pages.push_back({firstCol, endCol, firstRow, endRow});
}

int GridDocument::pageCount() const
{
    return int(m_pages.size());
}

int GridDocument::pageWidth() const
{
    return m_page.pageSize().width();
}

int GridDocument::pageHeight() const
{
    return m_page.pageSize().height();
}

QSize GridDocument::pageSizeTwips(int) const
{
    return m_page.pageSize();
}

int GridDocument::spanWidth(const QRect& span, const Page& p) const
{
    int w = 0;
    // Only columns on this page count, so a title cut by a page break is as wide as its part here.
    for (int c = qMax(span.left(), p.firstCol); c <= span.right() && c < p.endCol; ++c)
        w += m_widths[size_t(c)];
    return w;
}

int GridDocument::spanHeight(const QRect& span) const
{
    int h = 0;
    for (int r = span.top(); r <= span.bottom(); ++r)
        h += m_heights[size_t(r)];
    return h;
}

void GridDocument::headerOps(std::vector<Op>& ops) const
{
    const QRect body = m_page.bodyRect();
    // The three parts share this one line and are told apart by alignment alone. With the body
    // starting at 1500 it runs from 840 to 1200.
    const QRect line(body.left(), body.top() - kHeaderGap - kHeaderLine, body.width(), kHeaderLine);
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    QFont title = m_font;   // the centre part: the title
    title.setBold(true);
    title.setPixelSize(12 * 20);
    for (int i = 0; i < 3; ++i)
        if (!m_header[i].isEmpty())
            ops.push_back({Op::Kind::Header, line, m_header[i], aligns[i] | Qt::AlignBottom, QColor(), i == 1 ? title : m_font});
}

void GridDocument::cellOps(std::vector<Op>& ops, const Page& p) const
{
    const QRect body = m_page.bodyRect();
    int y = body.top();
    auto rowsOf = [&](int first, int end) {
        for (int r = first; r < end; ++r) {
            int x = body.left();
            for (int c = p.firstCol; c < p.endCol; ++c) {
                const Cell& cell = m_cells[size_t(r)][size_t(c)];
                // A merged cell is painted once, from its top row and its first column on this
                // page: a title over columns 1 to 4 is painted again at column 3 on a page
                // starting there. The cells it covers only move x on.
                const bool anchor = cell.span.top() == r && qMax(cell.span.left(), p.firstCol) == c;
                if (anchor) {
                    const QRect rect(x, y, spanWidth(cell.span, p), spanHeight(cell.span));
                    // Titles above a figure column are fitted as plain text; only data rows count
                    // as figures.
                    const bool figure = r >= m_fixed && m_figures[size_t(c)];
                    const CellFit::Result fitted =
                        CellFit::fit(cell.text, m_font, rect.adjusted(kPadding, 0, -kPadding, 0).size(), false, figure);
                    ops.push_back({Op::Kind::Cell, rect, fitted.text, cell.align, cell.background, fitted.font});
                }
                x += m_widths[size_t(c)];
            }
            y += m_heights[size_t(r)];
        }
    };
    // y carries over between the calls, so the data rows start right below the header rows.
    rowsOf(0, m_fixed);
    rowsOf(p.firstRow, p.endRow);
}

std::vector<GridDocument::Op> GridDocument::pageOps(int page) const
{
    std::vector<Op> ops;
    // Pages are numbered from 1; a number out of range gives an empty list, and so paints nothing.
    if (page < 1 || page > pageCount())
        return ops;
    headerOps(ops);
    cellOps(ops, m_pages[size_t(page - 1)]);
    if (!m_footer.isEmpty()) {
        // Placed from the foot of the paper rather than the body, so margins don't move it.
        const QSize size = m_page.pageSize();
        ops.push_back({Op::Kind::Footer, QRect(0, size.height() - kFooterAboveFoot, size.width(), kHeaderLine),
                       m_footer.arg(page).arg(pageCount()), Qt::AlignHCenter | Qt::AlignTop, QColor(), m_font});
    }
    return ops;
}

QStringList GridDocument::narrowColumns() const
{
    QStringList out;
    for (size_t c = 0; c < m_widths.size(); ++c) {
        const auto tooWide = [&](const std::vector<Cell>& row) {
            return CellFit::printsAsHashes(row[c].text, m_font, m_widths[c] - 2 * kPadding, m_figures[c]);
        };
        // Header rows are skipped, so a wide title alone does not report its column.
        if (std::none_of(m_cells.begin() + m_fixed, m_cells.end(), tooWide))
            continue;
        QStringList titles;
        // Equal titles are named once: "A" above "B" gives "A-B", "A" above "A" just "A".
        for (int r = 0; r < m_fixed; ++r)
            if (!titles.contains(m_cells[size_t(r)][c].text))
                titles << m_cells[size_t(r)][c].text;
        out << titles.join(QLatin1Char('-'));
    }
    return out;
}

// Texts come in painting order and as fitted, so a figure that prints as hashes reads that way
// here too.
QStringList GridDocument::pageTexts(int page) const
{
    QStringList out;
    for (const Op& op : pageOps(page))
        if (!op.text.isEmpty())
            out << op.text;
    return out;
}

void GridDocument::renderPage(QPainter& painter, int page) const
{
    painter.save();
    for (const Op& op : pageOps(page)) {
        QRect textRect = op.rect;
        Qt::Alignment align = op.align;
        if (op.kind == Op::Kind::Cell) {
            if (op.background.isValid())
                painter.fillRect(op.rect, op.background);
            painter.setPen(QPen(kBorderColor, kBorder));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            textRect.adjust(kPadding, 0, -kPadding, 0);
            // A grid alignment may lack a vertical part, which Qt would paint at the top of the
            // cell.
            if (!(align & Qt::AlignVertical_Mask))
                align |= Qt::AlignVCenter;
        }
        painter.setFont(op.font);
        // The border pen is still set after a cell's frame, so the text needs its own.
        painter.setPen(Qt::black);
        painter.drawText(textRect, int(align), op.text);
    }
    painter.restore();
}

bool GridDocument::pageSetupDialog(QWidget* parent)
{
    // The qualifier picks the free function; without it the name would mean this member.
    return rk::pageSetupDialog(m_page, parent);
}

bool GridDocument::print(QWidget* parent)
{
    if (pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(toPageLayout(m_page));
    if (!runPrintDialog(printer, parent))
        return false;
    // The paper is known only once the dialog is accepted, and the pages must be cut for it before
    // printing. It stays in the page setup afterwards.
    m_page = printerPaper(m_page, printer);
    cutPages();
    if (printPages(*this, printer))
        return true;
    // Only a failed print warns; a cancelled dialog has already returned false without a message.
    ui::prompts().warn(texts::printFailed);
    return false;
}

bool GridDocument::exportPdf(const QString& path, const QString& title) const
{
    return writePdf(*this, path, title);
}

} // namespace rk
