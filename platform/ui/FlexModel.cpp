/*
 * Holds a table of fixed header rows and data rows and serves it to Qt views. The text, style and
 * border calls number rows with the header rows first, while model indexes count data rows only,
 * so fixedRows() is added or taken off between the two. Cells keep their raw text; the column's
 * format is applied when text is read for display. A row's look is an index into a shared list of
 * styles. Row and cell text changes are signalled singly, except between beginBulk() and
 * endBulk(), where one model reset covers them.
 */
#include "platform/ui/FlexModel.h"

#include <algorithm>

namespace ui {

FlexModel::FlexModel(QObject* parent) : QAbstractTableModel(parent), m_header(1)
{
}

void FlexModel::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    beginResetModel();
    m_header.resize(rows, QStringList());
    endResetModel();
}

void FlexModel::setGridRows(int rows)
{
    // The total includes the header rows: with 1 fixed row, a total of 5 leaves 4 data rows. A
    // total below the fixed rows leaves none.
    const int data = std::max(0, rows - fixedRows());
    if (data == int(m_rows.size()))
        return;
    if (m_bulk > 0) {
        m_rows.resize(data);
        return;
    }
    if (data > int(m_rows.size())) {
        // Qt wants the first and last new row, both inclusive, before the change: growing from 3
        // to 5 data rows announces 3 to 4.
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
    // Rows keep their stored cells when the columns shrink, so those texts show again if the grid
    // is widened later.
    beginResetModel();
    m_cols = cols;
    m_columns.resize(cols);
    endResetModel();
}

FlexModel::Row* FlexModel::rowAt(int row)
{
    const int r = row - fixedRows();
    // Null for header rows and rows out of range, which callers use as their bounds check. The
    // pointer holds only until rows are added or removed.
    return r >= 0 && r < int(m_rows.size()) ? &m_rows[r] : nullptr;
}

const FlexModel::Row* FlexModel::rowAt(int row) const
{
    return const_cast<FlexModel*>(this)->rowAt(row);
}

QString FlexModel::text(int row, int col) const
{
    const QStringList* cells = nullptr;
    if (row >= 0 && row < fixedRows())
        cells = &m_header[row];
    else if (const Row* r = rowAt(row))
        cells = &r->cells;
    // A row may hold fewer cells than the grid has columns; the missing ones read as empty.
    return cells && col >= 0 && col < cells->size() ? cells->at(col) : QString();
}

void FlexModel::setText(int row, int col, const QString& text)
{
    if (col < 0 || col >= m_cols)
        return;
    QStringList* cells = nullptr;
    if (row >= 0 && row < fixedRows())
        cells = &m_header[row];
    else if (Row* r = rowAt(row))
        cells = &r->cells;
    if (!cells)
        return;
    // Fill the gap first so that the cell exists: writing column 3 of a row with one cell grows it
    // to four.
    while (cells->size() <= col)
        cells->append(QString());
    (*cells)[col] = text;
    if (m_bulk > 0)
        return;
    if (row < fixedRows())
        Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
    else
        Q_EMIT dataChanged(index(row - fixedRows(), col), index(row - fixedRows(), col));
}

QString FlexModel::displayText(int row, int col) const
{
    const QString t = text(row, col);
    // Header text is shown unformatted, and the column check keeps m_columns from being read out
    // of range.
    if (row < fixedRows() || col < 0 || col >= m_cols)
        return t;
    return m_columns[col].format.apply(t);
}

int FlexModel::appendRow(const QString& tabSeparated)
{
    return appendRow(tabSeparated.split(QLatin1Char('\t')));
}

int FlexModel::appendRow(QStringList cells)
{
    // Surplus fields are dropped; a short row stays short, and setText() extends it when needed.
    if (cells.size() > m_cols)
        cells.resize(m_cols);
    const int r = int(m_rows.size());
    if (m_bulk == 0)
        beginInsertRows({}, r, r);
    // New rows take style 0. The style getters and restyle() index m_styles unchecked, so that
    // entry has to exist.
    m_rows.push_back(Row{std::move(cells), 0});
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
    // Bulks nest: only the outermost pair opens and closes the reset.
    if (m_bulk++ == 0)
        beginResetModel();
}

void FlexModel::endBulk()
{
    if (m_bulk > 0 && --m_bulk == 0)
        endResetModel();
}

void FlexModel::setColumnFormat(int col, const QString& pattern)
{
    if (col < 0 || col >= m_cols)
        return;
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
    // Judged on the raw text, so a display format that adds signs doesn't change the side. It
    // matters for General columns only: "12.5" goes right, "abc" left.
    text(row, col).toDouble(&numeric);
    return qtAlignment(m_columns[col].align, numeric);
}

int FlexModel::styleIndex(const Style& style)
{
    // Equal styles share one entry. Entries are not removed or reordered here, so the indexes held
    // by rows stay valid.
    const auto it = std::find(m_styles.begin(), m_styles.end(), style);
    if (it != m_styles.end())
        return int(it - m_styles.begin());
    m_styles.push_back(style);
    return int(m_styles.size()) - 1;
}

void FlexModel::restyle(int row, const std::function<void(Style&)>& change)
{
    Row* r = rowAt(row);
    if (!r)
        return;
    // Work on a copy: the entry may belong to other rows too, and changing it in place would
    // restyle them all.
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
    if (row >= 0 && row < fixedRows())
        return row < int(m_headerBorders.size()) ? m_headerBorders[row] : RowBorder{};
    const Row* r = rowAt(row);
    return r ? m_styles[r->style].border : RowBorder{};
}

void FlexModel::setRowBorder(int row, const RowBorder& border)
{
    if (row >= 0 && row < fixedRows()) {
        // The list grows only as far as a border is set; rowBorder() gives a default one for
        // header rows beyond it.
        if (int(m_headerBorders.size()) <= row)
            m_headerBorders.resize(row + 1);
        m_headerBorders[row] = border;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, m_cols - 1));
        return;
    }
    restyle(row, [&](Style& s) { s.border = border; });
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

// The numbers returned leave out the header rows, unlike those isRowHidden() takes.
QList<int> FlexModel::hiddenDataRows() const
{
    QList<int> out;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_styles[m_rows[i].style].hidden)
            out << i;
    return out;
}

bool FlexModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int FlexModel::rowCount(const QModelIndex& parent) const
{
    // Qt asks for the children of a cell this way; a table has none.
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
    default: return {};
    }
}

QVariant FlexModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || fixedRows() == 0)
        return {};
    if (role == Qt::DisplayRole)
        return text(0, section);
    if (role == Qt::TextAlignmentRole)
        return int(alignment(0, section));
    return {};
}

Qt::ItemFlags FlexModel::flags(const QModelIndex& index) const
{
    return isCell(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                              : Qt::NoItemFlags;
}

} // namespace ui
