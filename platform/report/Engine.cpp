/*
 * Turns a template and a table of records into pages, and a page into drawing operations for a
 * painter. paginate() comes first: it fixes column positions, then row heights, then which rows
 * and bands land on which page, and stores all of it in a Layout. pageOps() reads that Layout
 * together with the template and records, and paint() replays the result. The Layout holds row and
 * field indexes, not data, so the later steps need the same template and records it was made from.
 * Positions are in twips from the top left corner of the page.
 */
#include "platform/report/Engine.h"

#include "platform/report/BarcodeDrawing.h"
#include "platform/report/CellFit.h"
#include "platform/report/Fonts.h"
#include "platform/report/Texts.h"
#include "platform/report/ValueFormatter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace rk {

// Gives an empty value for any position outside the table, including a row shorter than the field
// list. Callers rely on this and pass -1 for an unknown field or for a missing record.
QVariant RecordTable::value(int row, int field) const
{
    if (row < 0 || row >= count() || field < 0)
        return {};
    const auto& r = rows[size_t(row)];
    return field < int(r.size()) ? r[size_t(field)] : QVariant();
}

namespace {

// Twips kept free at both sides of a cell, so a column 1000 wide has 920 for its text.
constexpr int kCellPadding = 40;
// How a cell's text is fitted to it (CellFit): a column of figures, a column heading, or text.
enum class CellKind { Text, Figure, Heading };
// A column with this field name prints a running number. Test for the name, not for index -1,
// because placeColumns() can leave a negative index for an unknown field too.
const QString kRowNumber = QStringLiteral("#row");

FontDef gridFont(const Template& t)
{
    return t.grid.font.resolvedOver(t.font);
}

FontDef titleFont(const Template& t)
{
    return t.grid.titleFont.resolvedOver(gridFont(t));
}

FieldType fieldType(const RecordTable& records, int field)
{
    // An unknown field counts as text, which lets callers use a failed lookup without a check.
    return field >= 0 && field < int(records.fields.size()) ? records.fields[size_t(field)].type : FieldType::Text;
}

int fieldIndex(const RecordTable& records, const QString& name)
{
    return records.fields.indexOf(name);
}

// Decimals shown at most in a column made from the data.
constexpr int kMaxAutoDecimals = 4;

// The fewest decimals that show every number of the field as it is, at most kMaxAutoDecimals.
int decimalsOf(const RecordTable& records, int field)
{
    // The count only grows, and each row starts from what earlier rows needed. With 2, 1.25 and
    // 3.5 it stays 0, rises to 2, and stays 2.
    int decimals = 0;
    for (int row = 0; row < records.count() && decimals < kMaxAutoDecimals; ++row) {
        const std::optional<double> v = ValueFormatter::toNumber(records.value(row, field));
        if (!v)
            continue;
        while (decimals < kMaxAutoDecimals) {
            const double scale = std::pow(10.0, decimals);
            // The tolerance grows with the value and absorbs binary rounding: 0.1 + 0.2 passes
            // with one decimal. A value such as 1/3 fails at each step and ends at the maximum.
            if (std::abs(std::round(*v * scale) / scale - *v) <= 1e-9 * std::max(1.0, std::abs(*v)))
                break;
            ++decimals;
        }
    }
    return decimals;
}

QString numberFormat(int decimals)
{
    // Two decimals give "#,###0.00".
    return decimals > 0 ? QStringLiteral("#,###0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#,###0");
}

std::vector<GridColumn> autoColumns(const RecordTable& records, int bodyWidth)
{
    std::vector<GridColumn> columns;
    const int n = int(records.fields.size());
    for (int i = 0; i < n; ++i) {
        GridColumn c;
        c.title = records.fields[size_t(i)].name;
        c.field = c.title;
        // Whole division may leave a few twips unused at the right: three columns in 10000 get
        // 3333 each. With no fields the loop does not run, so n is not zero here.
        c.width = bodyWidth / n;
        if (isNumeric(records.fields[size_t(i)].type))
            c.align = Qt::AlignRight;
        // Decimals are worked out over the whole table, so all figures of the column show the same
        // number of them.
        if (records.fields[size_t(i)].type == FieldType::Float)
            c.format = numberFormat(decimalsOf(records, i));
        columns.push_back(c);
    }
    return columns;
}

void placeColumns(const Template& t, const RecordTable& records, Layout& l)
{
    if (!t.grid.enabled)
        return;
    // Columns set in the template win; the data supplies them only when there are none. If the
    // list is still empty, the grid counts as off and the detail band prints instead.
    l.columns = t.grid.columns.empty() && t.grid.autoColumns ? autoColumns(records, l.body.width())
                                                             : t.grid.columns;
    qint64 total = 0;
    for (const GridColumn& c : l.columns)
        total += c.width;
    // Columns are shrunk to fit but not stretched. Two of 6000 in a body of 9000 get the factor
    // 0.75 and become 4500 each.
    const double scale = t.grid.fitWidth && total > l.body.width() ? double(l.body.width()) / double(total) : 1.0;
    int x = l.body.left();
    for (GridColumn& c : l.columns) {
        // Rounding down keeps the shrunken columns from adding up to more than the body.
        c.width = int(std::floor(c.width * scale));
        l.columnX.push_back(x);
        x += c.width;
        // columnX and columnField run parallel to columns, one entry for each, and are read by the
        // same index later.
        l.columnField.push_back(c.field == kRowNumber ? -1 : fieldIndex(records, c.field));
    }
    if (!l.columns.empty())
        l.titleRows = t.grid.hasGroups() ? 2 : 1;
}

bool gridOn(const Layout& l)
{
    // This one test decides between grid rows and detail bands in measuring, paging and drawing
    // alike, so the three agree.
    return !l.columns.empty();
}

// A column whose every text prints whole or as "###": row numbers, numbers and dates. A text
// field is text whatever its texts look like: a code, a barcode, a bill number.
bool figureColumn(const Layout& l, const RecordTable& records, size_t c)
{
    if (l.columns[c].field == kRowNumber)
        return true;
    const FieldType type = fieldType(records, l.columnField[c]);
    return isNumeric(type) || type == FieldType::DateTime;
}

int wrappedHeight(const Layout& l, const RecordTable& records, int row, const QFont& font, int minimum)
{
    int height = minimum;
    for (size_t c = 0; c < l.columns.size(); ++c) {
        const GridColumn& col = l.columns[c];
        // Row numbers and unknown fields have no text that could wrap.
        if (!col.wrap || l.columnField[c] < 0)
            continue;
        const int field = l.columnField[c];
        const QString text = ValueFormatter(fieldType(records, field), col.format, col.zeroBlank)(records.value(row, field));
        // Figures print whole or as "###", so a wrap setting on such a column does not raise the
        // row.
        if (figureColumn(l, records, c))
            continue;
        // More than one line: the row holds them all within its padding.
        const qsizetype lines = CellFit::wrappedLines(text, font, col.width - 2 * kCellPadding).size();
        // Three lines at a spacing of 240.5 need 722 twips, rounded up, plus 80 for padding: 802.
        // The tallest column wins, and a single line leaves the minimum as it is.
        if (lines > 1)
            height = qMax(height, int(std::ceil(lines * QFontMetricsF(font).lineSpacing())) + 2 * kCellPadding);
    }
    return height;
}

void measureRows(const Template& t, const RecordTable& records, Layout& l)
{
    l.recordCount = records.count();
    l.totalRow = gridOn(l) && t.grid.hasSums();
    // Without a grid a row is one copy of the detail band. If that band does not print, rows have
    // height 0 and still count as placed.
    const int plain = gridOn(l) ? t.grid.rowHeight : t.band(BandKind::Detail).printed() ? t.band(BandKind::Detail).height : 0;
    l.rowHeights.assign(size_t(l.recordCount), plain);
    bool anyWrap = false;
    for (const GridColumn& c : l.columns)
        anyWrap = anyWrap || c.wrap;
    // Measuring formats and breaks the text of every record, so it is skipped when no column
    // wraps.
    if (anyWrap) {
        const QFont font = twipFont(gridFont(t));
        for (int r = 0; r < l.recordCount; ++r)
            l.rowHeights[size_t(r)] = wrappedHeight(l, records, r, font, plain);
    }
    // The total row is an extra row after the last record, with index recordCount. Paging treats
    // it like the others; drawing knows it by that index.
    if (l.totalRow)
        l.rowHeights.push_back(t.grid.rowHeight);
}

// Walks the pages top-down; every pass places at least one row or the report footer.
class Paginator {
public:
    Paginator(const Template& t, Layout& l) : m_t(t), m_l(l)
    {
        const Band& footer = t.band(BandKind::PageFooter);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. A
        // body from 1000 with height 14000 ends at 15000; a page footer of 500 leaves 14500 for
        // the rest.
        m_bottom = l.body.bottom() + 1 - (footer.printed() ? footer.height : 0);
    }

    void run()
    {
        const int rows = int(m_l.rowHeights.size());
        int next = 0;
        bool footerDone = false;
        while (!footerDone) {
            startPage();
            // The header shows the first record of its page. When just the total row or the report
            // footer is left, it shows the last one.
            place(BandKind::PageHeader, next < m_l.recordCount ? next : lastRecord());
            const bool firstPage = m_l.pages.empty();
            if (firstPage)
                place(BandKind::ReportHeader, firstRecord());
            // The first page gets the column titles even with no rows, so an empty report still
            // shows them. A later page that holds nothing but the report footer goes without.
            if (next < rows || firstPage)
                placeGridHead(next);
            // Splits the band list in two: those up to here are drawn before the grid, the later
            // ones after it.
            m_page.bandsBeforeGrid = int(m_page.bands.size());
            m_page.firstRow = next;
            // A row that does not fit moves to the next page, unless it is first on this page and
            // taller than any page offers. With a row room of 10000, a row of 9000 waits, while
            // one of 12000 is placed at once. On a later page one of the two tests holds for the
            // first row, so the loop advances.
            while (next < rows && (fits(height(next)) || (next == m_page.firstRow && height(next) > rowRoom()))) {
                m_y += height(next);
                ++next;
            }
            m_page.endRow = next;
            // If the footer finds no room here, the loop makes one more page for it.
            if (next == rows)
                footerDone = placeReportFooter();
            finishPage();
        }
    }

private:
    int height(int row) const { return m_l.rowHeights[size_t(row)]; }
    bool fits(int h) const { return m_y + h <= m_bottom; }
    int printed(BandKind kind) const { return m_t.band(kind).printed() ? m_t.band(kind).height : 0; }
    // Space a later page offers: a row or footer taller than this is placed and clipped.
    int pageRoom() const { return m_bottom - m_l.body.top() - printed(BandKind::PageHeader); }
    // Has to match the space taken by the page header and placeGridHead(). If it were larger than
    // the real room, a row could fail both tests in run() on page after page, and the loop would
    // not end.
    int rowRoom() const
    {
        const int titles = gridOn(m_l) ? m_l.titleRows * m_t.grid.titleHeight : 0;
        return pageRoom() - printed(BandKind::ColumnHeader) - titles;
    }
    // With no records both this and lastRecord() give -1, and fields in the bands then print empty
    // values.
    int firstRecord() const { return m_l.recordCount > 0 ? 0 : -1; }
    int lastRecord() const { return m_l.recordCount - 1; }
    // The total row has no record of its own and stands for the last: with 30 records, row 30
    // becomes record 29.
    int recordOf(int row) const { return qMin(row, lastRecord()); }

    void startPage()
    {
        m_page = PageLayout();
        m_y = m_l.body.top();
        m_page.rowsTop = m_y;
    }

    void place(BandKind kind, int record)
    {
        const Band& band = m_t.band(kind);
        // A band that does not print takes no space and gets no entry, so the drawing step need
        // not ask again.
        if (!band.printed())
            return;
        m_page.bands.push_back({kind, m_y, record});
        m_y += band.height;
    }

    void placeGridHead(int next)
    {
        place(BandKind::ColumnHeader, next < m_l.recordCount ? next : lastRecord());
        if (gridOn(m_l)) {
            // Set only with a grid; the drawing step draws titles where it finds a position of 0
            // or more.
            m_page.titleTop = m_y;
            m_y += m_l.titleRows * m_t.grid.titleHeight;
        }
        m_page.rowsTop = m_y;
    }

    bool placeReportFooter()
    {
        const int h = printed(BandKind::ReportFooter);
        // At most the page header is on the page and no row. A footer higher than pageRoom() would
        // fit no better on another page, so it is placed here instead of asking for pages forever.
        const bool empty = m_page.firstRow == m_page.endRow && m_page.bands.size() <= 1;
        if (fits(h) || (empty && h > pageRoom())) {
            place(BandKind::ReportFooter, lastRecord());
            return true;
        }
        return false;
    }

    void finishPage()
    {
        // The footer shows the last record printed on its page, the counterpart of the header's
        // first.
        const int record = m_page.endRow > m_page.firstRow ? recordOf(m_page.endRow - 1) : lastRecord();
        // The footer sits at the foot of the body however few rows the page has; the constructor
        // kept this strip free.
        m_y = m_bottom;
        place(BandKind::PageFooter, record);
        m_l.pages.push_back(m_page);
    }

    const Template& m_t;
    Layout& m_l;
    PageLayout m_page;
    int m_y = 0;
    int m_bottom = 0;
};

QString cellText(const Layout& l, const RecordTable& records, size_t c, int row)
{
    const GridColumn& col = l.columns[c];
    if (col.field == kRowNumber)
        return QString::number(row + 1);
    const int field = l.columnField[c];
    return ValueFormatter(fieldType(records, field), col.format, col.zeroBlank)(records.value(row, field));
}

// The total row's texts: the label in the first column without a sum, each sum in its format.
std::vector<QString> totals(const Template& t, const Layout& l, const RecordTable& records)
{
    std::vector<QString> out(l.columns.size());
    bool labelled = false;
    for (size_t c = 0; c < l.columns.size(); ++c) {
        const GridColumn& col = l.columns[c];
        // For columns name, quantity with a sum, and note, the row reads label, sum, blank. If
        // every column has a sum, the label does not appear.
        if (!col.sum) {
            if (!labelled)
                out[c] = t.grid.totalLabel;
            labelled = true;
            continue;
        }
        double sum = 0;
        // Values that are not numbers count as 0. The sum runs over all records, not those of one
        // page.
        for (int r = 0; r < l.recordCount; ++r)
            sum += ValueFormatter::toNumber(records.value(r, l.columnField[c])).value_or(0);
        // A sum over a text field is still a number, so it is formatted as Float rather than as
        // text.
        const FieldType type = isNumeric(fieldType(records, l.columnField[c])) ? fieldType(records, l.columnField[c])
                                                                                 : FieldType::Float;
        out[c] = ValueFormatter(type, col.format, col.zeroBlank)(sum);
    }
    return out;
}

// Whether some figure of a column, its total included, prints as "###".
bool figureTooWide(const Layout& l, const RecordTable& records, const std::vector<QString>& sums, const QFont& font,
                   size_t c)
{
    const GridColumn& col = l.columns[c];
    // The same room that text() leaves in a cell, so this check and the printed page agree.
    const double room = col.width - 2 * kCellPadding;
    // sums is empty without a total row, so totalRow must be tested before it is indexed.
    if (l.totalRow && CellFit::printsAsHashes(sums[c], font, room, col.sum))
        return true;
    const bool figure = figureColumn(l, records, c);
    const int field = l.columnField[c];
    const ValueFormatter format(fieldType(records, field), col.format, col.zeroBlank);
    for (int r = 0; r < l.recordCount; ++r) {
        const QString text = col.field == kRowNumber ? QString::number(r + 1) : format(records.value(r, field));
        if (CellFit::printsAsHashes(text, font, room, figure))
            return true;
    }
    return false;
}

bool labelsOn(const Template& t, const Layout& l)
{
    // An active grid takes precedence over labels.
    return t.labels.enabled() && !gridOn(l);
}

// A sheet of labels: each page takes as many records as it has labels; no other band prints.
void paginateLabels(const Template& t, Layout& l)
{
    const int perPage = t.labels.columns * t.labels.rows;
    // The first pass runs even without records, giving one blank page. With 24 labels to a page,
    // 50 records start pages at 0, 24 and 48, the last holding two.
    for (int first = 0; first == 0 || first < l.recordCount; first += perPage) {
        PageLayout page;
        page.rowsTop = l.body.top();
        page.firstRow = first;
        page.endRow = qMin(first + perPage, l.recordCount);
        l.pages.push_back(page);
    }
}

// ---- drawing

class PageBuilder {
public:
    // Pages count from 1, and the caller has checked the range. The template, records, layout and
    // context are held by reference and must outlive the builder.
    PageBuilder(const Template& t, const RecordTable& records, const Layout& l, const RenderContext& ctx, int page)
        : m_t(t), m_records(records), m_l(l), m_ctx(ctx), m_pageNumber(page),
          m_page(l.pages[size_t(page - 1)]), m_gridFont(twipFont(gridFont(t))), m_titleFont(twipFont(titleFont(t)))
    {
    }

    std::vector<DrawOp> build()
    {
        // Operations are painted in list order, so what is added later covers what came before.
        for (int i = 0; i < m_page.bandsBeforeGrid; ++i)
            band(m_page.bands[size_t(i)]);
        if (m_page.titleTop >= 0)
            titles();
        rows();
        for (size_t i = size_t(m_page.bandsBeforeGrid); i < m_page.bands.size(); ++i)
            band(m_page.bands[i]);
        // The list is moved out, so a builder serves for one call.
        return std::move(m_ops);
    }

private:
    void text(const QRect& rect, const QString& s, const QFont& font, Qt::Alignment align, bool wrap,
              QColor color = Qt::black, int padding = kCellPadding, CellKind kind = CellKind::Text)
    {
        if (s.isEmpty())
            return;
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        // Padding is taken off before fitting, so the text is fitted to the rectangle it is drawn
        // in. Top and bottom are padded only for wrapped text, as in wrappedHeight().
        op.rect = rect.adjusted(padding, 0, -padding, 0);
        if (wrap)
            op.rect.adjust(0, padding, 0, -padding);
        const CellFit::Result fitted = kind == CellKind::Heading ? CellFit::heading(s, font, op.rect.size())
                                                                 : CellFit::fit(s, font, op.rect.size(), wrap, kind == CellKind::Figure);
        // Fitting may change both text and font, so the operation takes both from its result and
        // not from the arguments.
        op.text = fitted.text;
        op.font = fitted.font;
        op.align = align;
        op.wrap = wrap;
        op.color = color;
        m_ops.push_back(std::move(op));
    }

    void line(QPoint a, QPoint b, int width, QColor color = Qt::black)
    {
        DrawOp op;
        op.kind = DrawOp::Kind::Line;
        op.line = QLine(a, b);
        op.width = width;
        op.color = color;
        m_ops.push_back(std::move(op));
    }

    void shape(DrawOp::Kind kind, const QRect& rect, QColor color, int width = 10)
    {
        DrawOp op;
        op.kind = kind;
        op.rect = rect;
        op.color = color;
        op.width = width;
        m_ops.push_back(std::move(op));
    }

    // `heading`: a column heading, kept on one line where a smaller size lets it.
    void cell(const QRect& rect, const QString& s, const QFont& font, Qt::Alignment align, bool wrap, QColor fill,
              bool heading = false)
    {
        // Fill, then frame, then text: in another order the fill would cover the other two.
        if (fill.isValid())
            shape(DrawOp::Kind::Fill, rect, fill);
        if (m_t.grid.lineWidth > 0)
            shape(DrawOp::Kind::Frame, rect, Qt::black, m_t.grid.lineWidth);
        text(rect, s, font, align, wrap, Qt::black, kCellPadding, heading ? CellKind::Heading : CellKind::Text);
    }

    // ---- bands and boxes

    QString systemValue(const Box& box) const
    {
        // Keys are compared in lower case, and an unknown key prints nothing.
        const QString key = box.source.toLower();
        const int count = int(m_l.pages.size());
        if (key == QLatin1String("title"))
            return m_ctx.title;
        if (key == QLatin1String("page"))
            return QString::number(m_pageNumber);
        if (key == QLatin1String("pagecount"))
            return QString::number(count);
        if (key == QLatin1String("pageofpages"))
            return texts::pageOfPages(m_pageNumber, count);
        // Serves as default format and as the sign that the key is a date or time at all. The
        // box's own format applies to these three keys only.
        const char* fallback = key == QLatin1String("date")   ? "yyyy-MM-dd"
                               : key == QLatin1String("time") ? "HH:mm:ss"
                               : key == QLatin1String("datetime") ? "yyyy-MM-dd HH:mm:ss" : nullptr;
        if (!fallback)
            return {};
        return m_ctx.now.toString(box.format.isEmpty() ? QString::fromLatin1(fallback) : box.format);
    }

    QString boxText(const Box& box, int record) const
    {
        switch (box.kind) {
        case BoxKind::Text:
            return box.text;
        case BoxKind::Field: {
            const int field = fieldIndex(m_records, box.source);
            // The box's own text comes before the value, as it does for parameters and system
            // values.
            return box.text + ValueFormatter(fieldType(m_records, field), box.format, box.zeroBlank)(
                                  m_records.value(record, field));
        }
        case BoxKind::Parameter:
            // The lookup uses the lower-case name, so the context has to hold its parameter names
            // in lower case.
            return box.text + m_ctx.parameters.value(box.source.toLower());
        case BoxKind::System:
            return box.text + systemValue(box);
        default:
            return {};
        }
    }

    void borders(const Box& box, const QRect& r)
    {
        const QString& b = box.borders;
        // QRect's right and bottom lie one unit inside the edge, which the added 1 makes up for. A
        // box at 100 with width 200 has right() 299 and its border at 300, where a neighbour's
        // left border also lies.
        if (b.contains(QLatin1Char('L')))
            line(r.topLeft(), r.bottomLeft() + QPoint(0, 1), box.lineWidth, box.color);
        if (b.contains(QLatin1Char('T')))
            line(r.topLeft(), r.topRight() + QPoint(1, 0), box.lineWidth, box.color);
        if (b.contains(QLatin1Char('R')))
            line(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 1), box.lineWidth, box.color);
        if (b.contains(QLatin1Char('B')))
            line(r.bottomLeft() + QPoint(0, 1), r.bottomRight() + QPoint(1, 1), box.lineWidth, box.color);
    }

    void box(const Box& b, QPoint origin, int record)
    {
        const QRect r = b.geom.translated(origin);
        if (b.kind == BoxKind::Line) {
            // Width and height serve as the vector from start to end; bottomRight() would stop one
            // unit short.
            line(r.topLeft(), r.topLeft() + QPoint(b.geom.width(), b.geom.height()), b.lineWidth, b.color);
            return;
        }
        if (b.background.isValid())
            shape(DrawOp::Kind::Fill, r, b.background);
        if (b.kind == BoxKind::Rect) {
            shape(DrawOp::Kind::Frame, r, b.color, b.lineWidth);
            return;
        }
        if (b.kind == BoxKind::Barcode) {
            // A barcode encodes the plain value, so the box's display format does not get into the
            // code.
            const QString value = ValueFormatter::plainText(m_records.value(record, fieldIndex(m_records, b.source)));
            for (DrawOp& op : BarcodeDrawing::ops(value, r, twipFont(b.font.resolvedOver(m_t.font)), m_ctx.dotsPerInch))
                m_ops.push_back(std::move(op));
            borders(b, r);
            return;
        }
        const QFont font = twipFont(b.font.resolvedOver(m_t.font));
        // Text without borders starts right at the box edge; borders call for padding so the two
        // do not touch.
        text(r, boxText(b, record), font, b.align, b.wrap, b.color, b.borders.isEmpty() ? 0 : kCellPadding);
        borders(b, r);
    }

    void band(const PlacedBand& placed)
    {
        for (const Box& b : m_t.band(placed.kind).boxes)
            box(b, QPoint(m_l.body.left(), placed.top), placed.record);
    }

    // ---- grid

    QRect columnRect(size_t c, int top, int height) const
    {
        return QRect(m_l.columnX[c], top, m_l.columns[c].width, height);
    }

    void titles()
    {
        const int h = m_t.grid.titleHeight;
        const int top = m_page.titleTop;
        const bool two = m_l.titleRows == 2;
        for (size_t c = 0; c < m_l.columns.size(); ++c) {
            const GridColumn& col = m_l.columns[c];
            const bool grouped = two && !col.group.isEmpty();
            // With two title rows, a grouped column has its title in the lower half, under the
            // group's name. An ungrouped one spans both: at a title height of 300 its cell is 600
            // high.
            const QRect r = grouped ? columnRect(c, top + h, h) : columnRect(c, top, h * m_l.titleRows);
            cell(r, col.title, m_titleFont, col.titleAlign | Qt::AlignVCenter, true, m_t.grid.titleBackground, true);
            // Only the first column of a run draws the group cell, which covers the neighbours
            // with the same name. Groups A, A, none, A give two cells: one over the first two
            // columns and one over the last.
            if (grouped && (c == 0 || m_l.columns[c - 1].group != col.group)) {
                size_t end = c + 1;
                while (end < m_l.columns.size() && m_l.columns[end].group == col.group)
                    ++end;
                const int right = m_l.columnX[end - 1] + m_l.columns[end - 1].width;
                cell(QRect(m_l.columnX[c], top, right - m_l.columnX[c], h), col.group, m_titleFont,
                     Qt::AlignCenter, false, m_t.grid.titleBackground);
            }
        }
    }

    void gridRow(int row, int y)
    {
        const int h = m_l.rowHeights[size_t(row)];
        // The index after the last record is the total row, and only there are the sums worked
        // out.
        const bool total = row >= m_l.recordCount;
        const std::vector<QString> sums = total ? totals(m_t, m_l, m_records) : std::vector<QString>();
        for (size_t c = 0; c < m_l.columns.size(); ++c) {
            const GridColumn& col = m_l.columns[c];
            const QRect r = columnRect(c, y, h);
            // In the total row only the sums are fitted as figures; the label beside them is
            // fitted as text.
            const bool figure = total ? col.sum : figureColumn(m_l, m_records, c);
            text(r, total ? sums[c] : cellText(m_l, m_records, c, row), m_gridFont, col.align | Qt::AlignVCenter,
                 col.wrap, Qt::black, kCellPadding, figure ? CellKind::Figure : CellKind::Text);
        }
    }

    void gridLines(int top, int bottom)
    {
        const int w = m_t.grid.lineWidth;
        // A page without rows gets no lines here, as the title cells carry their own frames.
        if (w <= 0 || bottom <= top)
            return;
        const int left = m_l.columnX.front();
        const int right = m_l.columnX.back() + m_l.columns.back().width;
        int y = top;
        line({left, y}, {right, y}, w);
        for (int row = m_page.firstRow; row < m_page.endRow; ++row) {
            // Adds up the same heights as rows(), which keeps the lines on the row edges.
            y += m_l.rowHeights[size_t(row)];
            line({left, y}, {right, y}, w);
        }
        for (size_t c = 0; c < m_l.columns.size(); ++c)
            line({m_l.columnX[c], top}, {m_l.columnX[c], bottom}, w);
        line({right, top}, {right, bottom}, w);
    }

    void labels()
    {
        const int columns = m_t.labels.columns;
        const QRect& body = m_l.body;
        for (int row = m_page.firstRow; row < m_page.endRow; ++row) {
            const int place = row - m_page.firstRow;
            // Multiplying before dividing keeps rounding errors from adding up. With 3 columns in
            // a width of 10000, the label at place 5 is in column 2 and starts at 20000 / 3 =
            // 6666, not at 2 * 3333 plus a growing error; its row is 5 / 3 = 1.
            const QPoint origin(body.left() + place % columns * body.width() / columns,
                                body.top() + place / columns * body.height() / m_t.labels.rows);
            for (const Box& b : m_t.band(BandKind::Detail).boxes)
                box(b, origin, row);
        }
    }

    void rows()
    {
        if (labelsOn(m_t, m_l)) {
            labels();
            return;
        }
        int y = m_page.rowsTop;
        for (int row = m_page.firstRow; row < m_page.endRow; ++row) {
            if (gridOn(m_l))
                gridRow(row, y);
            else
                for (const Box& b : m_t.band(BandKind::Detail).boxes)
                    box(b, QPoint(m_l.body.left(), y), row);
            y += m_l.rowHeights[size_t(row)];
        }
        // y now stands below the last row, which is where the vertical lines end.
        if (gridOn(m_l))
            gridLines(m_page.rowsTop, y);
    }

    const Template& m_t;
    const RecordTable& m_records;
    const Layout& m_l;
    const RenderContext& m_ctx;
    int m_pageNumber;
    const PageLayout& m_page;
    QFont m_gridFont;
    QFont m_titleFont;
    std::vector<DrawOp> m_ops;
};

// Wrapped text comes broken into lines that fit.
int textFlags(const DrawOp& op)
{
    // A text that does not wrap is kept on one line even if it contains line breaks.
    return int(op.align) | (op.wrap ? 0 : int(Qt::TextSingleLine));
}

} // namespace

namespace Engine {

Layout paginate(const Template& t, const RecordTable& records, QSize pageTwips)
{
    Layout l;
    l.page = pageTwips;
    l.body = QRect(QPoint(0, 0), pageTwips).marginsRemoved(t.page.margins);
    // Margins that leave no room are ignored altogether: 6000 on both sides of a page 11906 wide
    // would give -94, so the body becomes the whole page.
    if (l.body.width() < 1 || l.body.height() < 1)
        l.body = QRect(QPoint(0, 0), pageTwips);
    // The order matters: row heights depend on the column widths, and whether labels apply depends
    // on the columns found.
    placeColumns(t, records, l);
    measureRows(t, records, l);
    if (labelsOn(t, l))
        paginateLabels(t, l);
    else
        Paginator(t, l).run();
    return l;
}

std::vector<DrawOp> pageOps(const Template& t, const RecordTable& records, const Layout& layout, int page,
                            const RenderContext& context)
{
    // Pages count from 1; a number outside the layout gives an empty list.
    if (page < 1 || page > int(layout.pages.size()))
        return {};
    return PageBuilder(t, records, layout, context, page).build();
}

QStringList narrowColumns(const Template& t, const RecordTable& records, const Layout& layout)
{
    QStringList out;
    // The same font PageBuilder uses for grid rows; another would report columns that print well,
    // or miss some.
    const QFont font = twipFont(gridFont(t));
    const std::vector<QString> sums = layout.totalRow ? totals(t, layout, records) : std::vector<QString>();
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        if (!figureTooWide(layout, records, sums, font, c))
            continue;
        const GridColumn& col = layout.columns[c];
        // A grouped column is reported as "group-title", since titles may repeat between groups.
        out << (col.group.isEmpty() ? col.title : col.group + QLatin1Char('-') + col.title);
    }
    return out;
}

void paint(QPainter& painter, const std::vector<DrawOp>& ops)
{
    // Pen, brush and font change along the way and are given back as they were. The painter is not
    // scaled here, so the caller must have set it up for twips.
    painter.save();
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            painter.setFont(op.font);
            painter.setPen(op.color);
            painter.drawText(op.rect, textFlags(op), op.text);
            break;
        case DrawOp::Kind::Line:
            painter.setPen(QPen(op.color, op.width));
            painter.drawLine(op.line);
            break;
        case DrawOp::Kind::Frame:
            painter.setPen(QPen(op.color, op.width));
            // A brush left over in the painter would fill the frame and hide what lies under it.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        case DrawOp::Kind::Fill:
            painter.fillRect(op.rect, op.color);
            break;
        }
    }
    painter.restore();
}

} // namespace Engine

} // namespace rk
