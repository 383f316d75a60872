/*
 * Backs a Qt table view with header rows, data rows and per-column settings, and sends the model
 * notifications that edits call for. Callers pass grid rows; subtracting fixedRows() gives the
 * position in m_rows, and data() adds it back for the indexes Qt passes in. Text reads and row
 * edits go through rowAt(), which first has readPage() fetch a row still waiting in m_source, so
 * even a const getter can fill rows. Row looks are shared entries of m_styles, found through
 * styleIndex(). While m_bulk is above zero a reset is already open, so row changes are made
 * without signals of their own.
 */
#include "platform/ui/grid/FlexModel.h"

#include "platform/ui/grid/PackedRows.h"

#include <algorithm>
#include <cstring>

namespace ui {

FlexModel::FlexModel(QObject* parent) : QAbstractTableModel(parent), m_header(1)
{
}

// Data rows stay where they are in m_rows, but their grid numbers shift: with one header row grid
// row 5 is m_rows[4], with two it is m_rows[3]. That renumbering is why views get a full reset.
void FlexModel::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    beginResetModel();
    m_header.resize(rows, QStringList());
    endResetModel();
}

void FlexModel::setGridRows(int rows)
{
    const int data = std::max(0, rows - fixedRows());
    // Comes before the early return, so the source is let go even when the grid holds no data rows
    // already.
    if (data == 0)
        m_source.reset();
    if (data == int(m_rows.size()))
        return;
    if (m_bulk > 0) {
        m_rows.resize(data);
        return;
    }
    // Qt's row ranges include both ends: growing from 3 to 5 data rows announces 3 to 4, and so
    // does shrinking from 5 to 3. Added rows are empty and count as read, since their sourceRow is
    // -1.
    if (data > int(m_rows.size())) {
        beginInsertRows({}, int(m_rows.size()), data - 1);
        m_rows.resize(data);
        endInsertRows();
    } else {
        beginRemoveRows({}, data, int(m_rows.size()) - 1);
        m_rows.resize(data);
        endRemoveRows();
    }
}

void FlexModel::setGridColumns(int cols)
{
    cols = std::max(0, cols);
    if (cols == m_cols)
        return;
    // Texts already held are not trimmed here, so cells past a smaller count stay stored and come
    // back when the count grows again. New columns start with the defaults of Column.
    beginResetModel();
    m_cols = cols;
    m_columns.resize(cols);
    endResetModel();
}

// Gives null for header rows and for rows past the end. The pointer goes into m_rows, so it must
// not be kept across anything that adds or removes rows; readPage() only fills rows in place and
// leaves it valid.
FlexModel::Row* FlexModel::rowAt(int row)
{
    const int r = row - fixedRows();
    if (r < 0 || r >= int(m_rows.size()))
        return nullptr;
    if (m_rows[r].sourceRow >= 0)
        readPage(r);
    return &m_rows[r];
}

// Casting const away lets getters share the page read above: the grid's contents are the same to
// the caller, but m_rows may be written to during a read.
const FlexModel::Row* FlexModel::rowAt(int row) const
{
    return const_cast<FlexModel*>(this)->rowAt(row);
}

namespace {

// The cell `col` of a packed row, as a span of its bytes; empty past the last cell.
QByteArrayView packedCell(const QByteArray& packed, int col)
{
    const char* begin = packed.constData();
    const char* end = begin + packed.size();
    for (int c = 0; c < col; ++c) {
        const void* tab = std::memchr(begin, '\t', size_t(end - begin));
        if (!tab)
            return {};
        begin = static_cast<const char*>(tab) + 1;
    }
    const void* tab = std::memchr(begin, '\t', size_t(end - begin));
    return QByteArrayView(begin, tab ? static_cast<const char*>(tab) : end);
}

void setPackedCell(QByteArray& packed, int col, const QByteArray& cell)
{
    // Pads with tabs until the cell exists, because packedCell() returns a null span for a missing
    // one and the offset below needs a real position. For column 3 of "a\tb", two tabs are added
    // and the new text replaces the empty span at offset 4.
    int cells = packed.isEmpty() ? 1 : int(packed.count('\t')) + 1;
    for (; cells <= col; ++cells)
        packed.append('\t');
    const QByteArrayView old = packedCell(packed, col);
    packed.replace(old.data() - packed.constData(), old.size(), cell);
}

void setLooseCell(QStringList& cells, int col, const QString& text)
{
    while (cells.size() <= col)
        cells.append(QString());
    cells[col] = text;
}

} // namespace

std::vector<FlexRow> FlexModel::unreadRows(int count)
{
    // With room for the few rows a list adds below the source's (a 合计), so that they do not
    // move a long list's rows to a buffer twice their size.
    constexpr int kRowsBelow = 16;
    std::vector<Row> rows;
    rows.reserve(std::size_t(std::max(0, count)) + kRowsBelow);
    rows.resize(std::size_t(std::max(0, count)));
    // The numbers tell readPage() which source row each one stands for, and they go on doing so
    // after rows above have been removed.
    for (int i = 0; i < count; ++i)
        rows[std::size_t(i)].sourceRow = i;
    return rows;
}

void FlexModel::setRowSource(std::shared_ptr<RowSource> source, const RowStyle& style, std::vector<FlexRow> unread)
{
    // Look 0 is the only one in the one-element list passed on, so whatever looks the rows came
    // with, they all get `style`.
    for (Row& row : unread)
        row.style = 0;
    setRowSource(std::move(source), std::vector<RowStyle>{style}, std::move(unread));
}

void FlexModel::setRowSource(std::shared_ptr<RowSource> source, const std::vector<RowStyle>& styles, std::vector<FlexRow> unread)
{
    if (m_bulk == 0)
        beginResetModel();
    const int count = source ? std::max(0, source->count()) : 0;
    const std::function<int(int)> styleOf = lookStyles(styles);
    // Rows made beforehand are used only if their number matches the source's count; otherwise
    // fresh ones are built, with look 0. From here until the loop below, `style` holds a look and
    // not yet an index into m_styles.
    m_rows = int(unread.size()) == count ? std::move(unread) : unreadRows(count);
    for (Row& row : m_rows)
        row.style = styleOf(row.style);
    m_source = count > 0 ? std::move(source) : nullptr;
    if (m_bulk == 0)
        endResetModel();
}

void FlexModel::readPage(int r)
{
    constexpr int kPageRows = 200;   // a few screens: one read per page keeps scrolling smooth
    // Rounds down to the start of the page. In a source of 450 rows, source row 430 gives first =
    // 400 and a count of 50, the smaller of 200 and what is left.
    const int first = m_rows[r].sourceRow - m_rows[r].sourceRow % kPageRows;
    const int count = m_source ? std::min(kPageRows, m_source->count() - first) : 0;
    const QStringList texts = count > 0 ? m_source->rows(first, count) : QStringList();
    // Rows keep the source's order whatever was removed, so the page's rows lie within a
    // page of r.
    const int end = std::min(int(m_rows.size()), r + kPageRows);
    for (int i = std::max(0, r - kPageRows); i < end; ++i) {
        Row& row = m_rows[i];
        const int at = row.sourceRow - first;
        // Rows already read are passed over, so a text changed by setText() since then is not
        // overwritten by the source's. The row's style is not touched either, so a tint set before
        // the read survives it.
        if (row.sourceRow < 0 || at < 0 || at >= count)
            continue;
        // value() gives an empty text when the source returned fewer rows than asked for, so such
        // rows end up blank and marked as read.
        QByteArray packed = texts.value(at).toUtf8();
        PackedRows::cut(packed, m_cols);
        packed.squeeze();
        row.packed = std::move(packed);
        row.sourceRow = -1;
    }
    m_rows[r].sourceRow = -1;   // without a source it stays empty
}

QString FlexModel::text(int row, int col) const
{
    if (col < 0)
        return {};
    if (row >= 0 && row < fixedRows())
        return m_header[row].value(col);
    const Row* r = rowAt(row);
    if (!r)
        return {};
    if (r->loose)
        return r->loose->value(col);
    return QString::fromUtf8(packedCell(r->packed, col));
}

void FlexModel::setText(int row, int col, const QString& text)
{
    // Columns outside the grid are ignored on writing, though text() has no upper limit and simply
    // finds nothing past the last stored cell.
    if (col < 0 || col >= m_cols)
        return;
    if (row >= 0 && row < fixedRows()) {
        setLooseCell(m_header[row], col, text);
        if (m_bulk == 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    Row* r = rowAt(row);
    if (!r)
        return;
    // In a packed row a tab inside a cell would read as a cell boundary, so the row changes to a
    // list first. Setting column 1 of "a\tb" to "x\ty" leaves the two cells "a" and "x\ty". Later
    // edits keep the row a list.
    if (!r->loose && text.contains(QLatin1Char('\t'))) {
        r->loose = std::make_unique<QStringList>(QString::fromUtf8(r->packed).split(QLatin1Char('\t')));
        r->packed.clear();
    }
    if (r->loose)
        setLooseCell(*r->loose, col, text);
    else
        setPackedCell(r->packed, col, text.toUtf8());
    if (m_bulk == 0)
        Q_EMIT dataChanged(index(row - fixedRows(), col), index(row - fixedRows(), col));
}

QString FlexModel::displayText(int row, int col) const
{
    const QString t = text(row, col);
    // Header texts are shown as stored; column formats apply to data rows only.
    if (row < fixedRows() || col < 0 || col >= m_cols)
        return t;
    return m_columns[col].format.apply(t);
}

int FlexModel::appendRow(const QString& tabSeparated)
{
    return appendRowUtf8(tabSeparated.toUtf8());
}

int FlexModel::appendRow(QStringList cells)
{
    if (cells.size() > m_cols)
        cells.resize(m_cols);
    // Kept as given: the caller has made the texts already.
    return pushRow(Row{QByteArray(), std::make_unique<QStringList>(std::move(cells))});
}

int FlexModel::appendRowUtf8(QByteArray tabSeparated)
{
    PackedRows::cut(tabSeparated, m_cols);
    tabSeparated.squeeze();
    return pushRow(Row{std::move(tabSeparated)});
}

int FlexModel::appendRows(PackedRows&& rows, const QColor& background, const RowBorder& border)
{
    return appendRows(std::move(rows), {Style{background, border}});
}

int FlexModel::appendRows(PackedRows&& rows, const std::vector<RowStyle>& styles)
{
    // The position of the first new row, taken before anything is added. With one header row and
    // 10 data rows the result is 11, which is also gridRows() before the call.
    const int first = int(m_rows.size());
    const std::function<int(int)> styleOf = lookStyles(styles);
    // Compared once for the whole batch, so rows that are no wider than the grid skip the per-row
    // cutting below.
    const bool cut = rows.columns() > m_cols;
    std::vector<Row> added = rows.take();
    if (added.empty())
        return first + fixedRows();
    if (m_bulk == 0)
        beginInsertRows({}, first, first + int(added.size()) - 1);
    for (Row& row : added) {
        row.style = styleOf(row.style);
        if (cut) {
            PackedRows::cut(row.packed, m_cols);
            row.packed.squeeze();
        }
    }
    // An empty grid takes the rows as they are: their memory was touched on the thread that
    // made them.
    if (m_rows.empty())
        m_rows = std::move(added);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    if (m_bulk == 0)
        endInsertRows();
    return first + fixedRows();
}

// Both single-row appends end here. The insertion is announced before the row goes in, as Qt
// requires, and the result is a grid row.
int FlexModel::pushRow(Row&& row)
{
    const int r = int(m_rows.size());
    if (m_bulk == 0)
        beginInsertRows({}, r, r);
    m_rows.push_back(std::move(row));
    if (m_bulk == 0)
        endInsertRows();
    return r + fixedRows();
}

void FlexModel::removeGridRow(int row)
{
    const int r = row - fixedRows();
    if (r < 0 || r >= int(m_rows.size()))
        return;
    if (m_bulk == 0)
        beginRemoveRows({}, r, r);
    m_rows.erase(m_rows.begin() + r);
    if (m_bulk == 0)
        endRemoveRows();
}

void FlexModel::beginBulk()
{
    // Calls may nest: only the outermost pair opens and closes the reset.
    if (m_bulk++ == 0)
        beginResetModel();
}

void FlexModel::endBulk()
{
    // A call without a matching beginBulk() does nothing and leaves the counter at zero.
    if (m_bulk > 0 && --m_bulk == 0)
        endResetModel();
}

void FlexModel::setColumnFormat(int col, const QString& pattern)
{
    if (col < 0 || col >= m_cols)
        return;
    // The pattern is kept as given for columnFormat(), while the parsed form serves each
    // displayText() call without parsing again. Stored texts do not change, so a repaint of the
    // column is enough.
    m_columns[col].pattern = pattern;
    m_columns[col].format = DisplayFormat::parse(pattern);
    if (!m_rows.empty() && m_bulk == 0)
        Q_EMIT dataChanged(index(0, col), index(int(m_rows.size()) - 1, col));
}

QString FlexModel::columnFormat(int col) const
{
    return col >= 0 && col < m_cols ? m_columns[col].pattern : QString();
}

void FlexModel::setColumnAlign(int col, Align align)
{
    if (col < 0 || col >= m_cols)
        return;
    m_columns[col].align = align;
    if (!m_rows.empty() && m_bulk == 0)
        Q_EMIT dataChanged(index(0, col), index(int(m_rows.size()) - 1, col));
}

void FlexModel::setHeaderAlign(int col, Align align)
{
    if (col < 0 || col >= m_cols)
        return;
    m_columns[col].headerAlign = align;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

Qt::Alignment FlexModel::alignment(int row, int col) const
{
    if (col < 0 || col >= m_cols)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (row < fixedRows())
        return qtAlignment(m_columns[col].headerAlign, false);
    bool numeric = false;
    text(row, col).toDouble(&numeric);
    return qtAlignment(m_columns[col].align, numeric);
}

// Equal looks share one entry. Entries are only ever added, so an index held by a row stays good,
// and index 0 remains the plain style the table starts with.
int FlexModel::styleIndex(const Style& style)
{
    const auto it = std::find(m_styles.begin(), m_styles.end(), style);
    if (it != m_styles.end())
        return int(it - m_styles.begin());
    m_styles.push_back(style);
    return int(m_styles.size()) - 1;
}

std::function<int(int)> FlexModel::lookStyles(const std::vector<RowStyle>& styles)
{
    std::vector<int> styleOfLook;
    styleOfLook.reserve(styles.size());
    for (const RowStyle& style : styles)
        styleOfLook.push_back(styleIndex(style));
    // The list is captured by value because the function outlives this call. If two styles landed
    // at 3 and 5, look 1 gives 5, while look 2 or -1 gives 0, the plain style.
    return [styleOfLook](int look) { return look >= 0 && look < int(styleOfLook.size()) ? styleOfLook[std::size_t(look)] : 0; };
}

void FlexModel::restyle(int row, const std::function<void(Style&)>& change)
{
    Row* r = rowAt(row);
    if (!r)
        return;
    // Works on a copy: other rows may share the entry, and changing it in place would restyle them
    // too. The changed copy then finds or gets an entry of its own.
    Style style = m_styles[r->style];
    change(style);
    r->style = styleIndex(style);
    rowChanged(row - fixedRows());
}

void FlexModel::rowChanged(int modelRow)
{
    if (m_bulk == 0 && m_cols > 0)
        Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, m_cols - 1));
}

QColor FlexModel::rowBackground(int row) const
{
    const Row* r = rowAt(row);
    return r ? m_styles[r->style].background : QColor();
}

void FlexModel::setRowBackground(int row, const QColor& color)
{
    restyle(row, [&](Style& s) { s.background = color; });
}

RowBorder FlexModel::rowBorder(int row) const
{
    // m_headerBorders grows only when a header border is set, so it may be shorter than the
    // header; rows beyond it have the default border.
    if (row >= 0 && row < fixedRows())
        return row < int(m_headerBorders.size()) ? m_headerBorders[row] : RowBorder{};
    const Row* r = rowAt(row);
    return r ? m_styles[r->style].border : RowBorder{};
}

void FlexModel::setRowBorder(int row, const RowBorder& border)
{
    if (row >= 0 && row < fixedRows()) {
        if (int(m_headerBorders.size()) <= row)
            m_headerBorders.resize(row + 1);
        m_headerBorders[row] = border;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, m_cols - 1));
        return;
    }
    restyle(row, [&](Style& s) { s.border = border; });
}

bool FlexModel::isRowRead(int row) const
{
    const int r = row - fixedRows();
    // Looks at m_rows directly, since rowAt() would read the page and make the answer true. Header
    // rows and rows outside the grid count as read.
    return r < 0 || r >= int(m_rows.size()) || m_rows[r].sourceRow < 0;
}

bool FlexModel::isRowHidden(int row) const
{
    const Row* r = rowAt(row);
    return r && m_styles[r->style].hidden;
}

void FlexModel::setRowHidden(int row, bool hidden)
{
    restyle(row, [&](Style& s) { s.hidden = hidden; });
}

QList<int> FlexModel::hiddenDataRows() const
{
    QList<int> out;
    // Goes past rowAt() on purpose: styles are known before the texts are, so listing hidden rows
    // does not pull in the source's pages.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_styles[m_rows[i].style].hidden)
            out << i;
    return out;
}

bool FlexModel::isCell(const QModelIndex& index) const
{
    // Turns away indexes of another model and ones kept from before the grid shrank, so data() can
    // use the column to index m_columns.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int FlexModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FlexModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant FlexModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row() + fixedRows();
    switch (role) {
    case Qt::DisplayRole: return displayText(row, index.column());
    case Qt::EditRole: return text(row, index.column());
    case Qt::TextAlignmentRole: return int(alignment(row, index.column()));
    case Qt::BackgroundRole: {
        const QColor c = rowBackground(row);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case BorderRole: return QVariant::fromValue(rowBorder(row));
    case FigureRole: return m_columns[index.column()].format.isNumeric();
    default: return {};
    }
}

QVariant FlexModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || fixedRows() == 0)
        return {};
    // The plain display text is that of the first header row alone; TitleRole gives the texts of
    // all header rows together.
    if (role == Qt::DisplayRole)
        return text(0, section);
    if (role == TitleRole)
        return title(section);
    if (role == Qt::TextAlignmentRole)
        return int(alignment(0, section));
    return {};
}

QString FlexModel::title(int col) const
{
    QStringList parts;
    for (int row = 0; row < fixedRows(); ++row) {
        const QString part = text(row, col).trimmed();
        // Skips blanks and repeats, so a heading written in both header rows to span them appears
        // once in the title.
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

Qt::ItemFlags FlexModel::flags(const QModelIndex& index) const
{
    return isCell(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                              : Qt::NoItemFlags;
}

} // namespace ui
