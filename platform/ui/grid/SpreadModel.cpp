/*
 * Holds a grid's texts, numbers, formats, locks and colours and serves them to Qt views. A text
 * write runs through writeText, which fits the text to the cell's format, then store, which saves
 * it and signals, then changed, which starts the row's formulas; setNumber joins at store because
 * it already has the value. Lookups use find, which creates nothing, while at grows a row on
 * demand. A cell's own format or lock wins over its column's. The sizes of m_rows and m_columns
 * must match m_rowCount and m_colCount, since valid checks only the counts.
 */
#include "platform/ui/grid/SpreadModel.h"

#include "platform/ui/grid/DisplayFormat.h"

#include <QDate>
#include <algorithm>

namespace ui {

struct SpreadModel::Cell {
    CellData data;
    std::optional<double> value;                 // full value of a numeric cell
    // Null means the cell follows its column's format.
    std::shared_ptr<const CellFormat> format;    // the cell's own format
    // Unset follows the column; an explicit false keeps a cell open inside a locked column.
    std::optional<bool> locked;
    QColor background;
    QColor text;
};

struct SpreadModel::Column {
    CellFormat format;
    bool locked = false;
    ColumnFormula formula;
};

struct SpreadModel::Row {
    std::vector<Cell> cells;   // grows on the first write; missing cells are empty
    QColor background;
};

namespace {

// One shared empty object lets cell() return a reference even where nothing is stored.
const CellData& emptyCell()
{
    static const CellData empty;
    return empty;
}

// Commas are dropped wherever they stand, so "1,234.50" gives 1234.5 and "1,2" gives 12. Blank or
// non-numeric text gives nullopt.
std::optional<double> parseNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Builds the pattern from the decimals: 2 gives "#,##0.00", while 0 or less gives "#,##0" without
// a point.
QString moneyText(const QString& text, int decimals)
{
    QString pattern = QStringLiteral("#,##0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return DisplayFormat::parse(pattern).apply(text);
}

} // namespace

// Starts with the header row and the row-header column only, matching the initial counts of 1, so
// a view sees an empty model.
SpreadModel::SpreadModel(QObject* parent)
    : QAbstractTableModel(parent), m_rows(1), m_columns(1)
{
}

// Defined here because the vectors need the complete Row and Column types, which the header only
// declares.
SpreadModel::~SpreadModel() = default;

void SpreadModel::setGridRows(int rows)
{
    rows = std::max(1, rows);
    if (rows > m_rowCount) {
        // Qt wants model rows, first and last inclusive, before the change. Growing from 3 to 5
        // grid rows announces model rows 2 to 3; shrinking back announces the same pair for
        // removal.
        beginInsertRows({}, m_rowCount - 1, rows - 2);
        m_rows.resize(rows);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows({}, rows - 1, m_rowCount - 2);
        m_rows.resize(rows);
        m_rowCount = rows;
        endRemoveRows();
    }
}

void SpreadModel::setGridColumns(int cols)
{
    cols = std::max(1, cols);
    if (cols > m_colCount) {
        beginInsertColumns({}, m_colCount - 1, cols - 2);
        m_columns.resize(cols);
        m_colCount = cols;
        endInsertColumns();
    } else if (cols < m_colCount) {
        beginRemoveColumns({}, cols - 1, m_colCount - 2);
        m_columns.resize(cols);
        // Rows are trimmed as well, or old cells would reappear when the grid is widened again.
        // Growing needs no such step, because missing cells count as empty.
        for (Row& r : m_rows)
            if (int(r.cells.size()) > cols)
                r.cells.resize(cols);
        m_colCount = cols;
        endRemoveColumns();
    }
}

void SpreadModel::insertGridRow(int row)
{
    // The header row cannot be pushed down, and a row number past the end appends: with 3 grid
    // rows, 9 becomes 3.
    row = std::clamp(row, 1, m_rowCount);
    beginInsertRows({}, row - 1, row - 1);
    m_rows.insert(m_rows.begin() + row, Row{});
    ++m_rowCount;
    endInsertRows();
}

void SpreadModel::removeGridRow(int row)
{
    if (row < 1 || row >= m_rowCount)
        return;
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.erase(m_rows.begin() + row);
    --m_rowCount;
    endRemoveRows();
}

void SpreadModel::swapGridRows(int a, int b)
{
    if (a == b || a < 1 || b < 1 || a >= m_rowCount || b >= m_rowCount)
        return;
    // The whole Row moves, with its row header, colours and cell formats. Formulas work within one
    // row, so their results stay right without recomputing.
    std::swap(m_rows[a], m_rows[b]);
    for (int r : {a, b})
        Q_EMIT dataChanged(index(r - 1, 0), index(r - 1, m_colCount - 2));
    Q_EMIT headerDataChanged(Qt::Vertical, std::min(a, b) - 1, std::max(a, b) - 1);
}

void SpreadModel::swapGridColumns(int a, int b)
{
    if (a == b || a < 1 || b < 1 || a >= m_colCount || b >= m_colCount)
        return;
    for (int r = 0; r < m_rowCount; ++r)
        std::swap(at(r, a), at(r, b));
    for (int c : {a, b})
        Q_EMIT dataChanged(index(0, c - 1), index(m_rowCount - 2, c - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, std::min(a, b) - 1, std::max(a, b) - 1);
}

// Column 0 is not looked at, so a row with only a row-header caption counts as empty. Returns 0,
// the header row, when no data cell holds text.
int SpreadModel::lastDataRow() const
{
    for (int r = m_rowCount - 1; r >= 1; --r) {
        const auto& cells = m_rows[r].cells;
        for (size_t c = 1; c < cells.size(); ++c)
            if (!cells[c].data.text.isEmpty())
                return r;
    }
    return 0;
}

void SpreadModel::clear(int row1, int col1, int row2, int col2)
{
    row1 = std::max(0, row1);
    col1 = std::max(0, col1);
    row2 = std::min(m_rowCount - 1, row2);
    col2 = std::min(m_colCount - 1, col2);
    // Only stored cells are written, so clearing does not grow short rows. Formats, locks and
    // colours stay; text, code and id go, and formulas fed by the cells are recomputed.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (find(r, c))
                setCell(r, c, CellData{});
}

bool SpreadModel::valid(int row, int col) const
{
    return row >= 0 && col >= 0 && row < m_rowCount && col < m_colCount;
}

// The position must already be valid. The reference lasts only until the row's cells next grow or
// the rows themselves change.
SpreadModel::Cell& SpreadModel::at(int row, int col)
{
    auto& cells = m_rows[row].cells;
    if (int(cells.size()) <= col)
        cells.resize(col + 1);
    return cells[col];
}

const SpreadModel::Cell* SpreadModel::find(int row, int col) const
{
    if (!valid(row, col))
        return nullptr;
    const auto& cells = m_rows[row].cells;
    return col < int(cells.size()) ? &cells[col] : nullptr;
}

const CellData& SpreadModel::cell(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? c->data : emptyCell();
}

void SpreadModel::setCell(int row, int col, const CellData& data)
{
    if (!valid(row, col))
        return;
    Cell& c = at(row, col);
    // Code and id go in first, so whoever reacts to the signal from writeText already reads the
    // new ones.
    c.data.code = data.code;
    c.data.id = data.id;
    writeText(row, col, data.text);
}

void SpreadModel::setText(int row, int col, const QString& text)
{
    if (valid(row, col))
        writeText(row, col, text);
}

// Sends no signal, as data() exposes neither code nor id to the view.
void SpreadModel::setCode(int row, int col, const QString& code)
{
    if (valid(row, col))
        at(row, col).data.code = code;
}

void SpreadModel::setId(int row, int col, const QString& id)
{
    if (valid(row, col))
        at(row, col).data.id = id;
}

std::optional<double> SpreadModel::value(int row, int col) const
{
    const Cell* c = find(row, col);
    if (!c || c->data.text.isEmpty())
        return std::nullopt;
    // Prefers the full value over the possibly shortened text; parsing serves cells without one,
    // such as digits in a text cell.
    return c->value ? c->value : parseNumber(c->data.text);
}

void SpreadModel::setNumber(int row, int col, double v)
{
    if (!valid(row, col))
        return;
    const CellFormat f = format(row, col);
    // The text carries the cell's decimals while v is kept whole, so later formulas do not work
    // from the shortened figure.
    store(row, col, f.isNumeric() ? DisplayFormat::fixed(v, f.decimals) : DisplayFormat::decimalText(v), v);
    changed(row, col);
}

// Numeric cells keep a canonical text with the cell's decimals and the full value beside it.
void SpreadModel::writeText(int row, int col, const QString& text)
{
    // The format decides the stored form, so a caller changing the format must set it before
    // calling this. Numeric text that cannot be parsed is kept as typed, without a value. A date
    // keeps only its first ten characters, which drops a time behind it.
    const CellFormat f = format(row, col);
    std::optional<double> v;
    QString stored = text;
    if (f.isNumeric() && !text.trimmed().isEmpty() && (v = parseNumber(text)))
        stored = DisplayFormat::fixed(*v, f.decimals);
    else if (f.isNumeric() && text.trimmed().isEmpty())
        stored.clear();
    else if (f.kind == CellKind::Date && QDate::fromString(text.trimmed().left(10), Qt::ISODate).isValid())
        stored = text.trimmed().left(10);
    store(row, col, stored, v);
    changed(row, col);
}

// Saves and signals but starts no formulas; recompute relies on that and carries changes on
// itself.
void SpreadModel::store(int row, int col, const QString& text, std::optional<double> v)
{
    Cell& c = at(row, col);
    c.data.text = text;
    c.value = v;
    if (row == 0 && col == 0)
        return;   // the corner cell is shown nowhere
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    else if (col == 0)
        Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else {
        const QModelIndex i = index(row - 1, col - 1);
        Q_EMIT dataChanged(i, i);
    }
}

void SpreadModel::changed(int row, int col)
{
    // Headers feed no formulas.
    if (row >= 1 && col >= 1)
        recompute(row, col);
}

// Recomputes the formula cells of a row that name the written column; a formula cell that
// feeds another formula carries the change on.
void SpreadModel::recompute(int row, int writtenCol)
{
    for (int fc = 1; fc < m_colCount; ++fc) {
        const ColumnFormula& formula = m_columns[fc].formula;
        if (fc == writtenCol || !formula.isValid())
            continue;
        const QList<int> refs = formula.referencedColumns();
        // A formula naming its own column is passed over, as its result would be its own input.
        if (!refs.contains(writtenCol) || refs.contains(fc))
            continue;
        // A reference beyond the last column leaves the formula's cell as it is instead of
        // blanking it.
        if (std::any_of(refs.begin(), refs.end(), [&](int c) { return c >= m_colCount; }))
            continue;
        // Inputs come from value(), so full values are used, and an empty cell arrives as nullopt.
        // Without a result the formula cell is emptied.
        const std::optional<double> v = formula.evaluate([&](int c) { return value(row, c); });
        const CellFormat f = format(row, fc);
        if (!v)
            store(row, fc, QString(), std::nullopt);
        else
            store(row, fc, f.isNumeric() ? DisplayFormat::fixed(*v, f.decimals) : DisplayFormat::decimalText(*v), v);
        // If column 3 names 1, and column 4 names 1 and 3, a write to 1 computes 3, then 4 from
        // here, then 4 again when the outer loop reaches it.
        recompute(row, fc);
    }
}

void SpreadModel::recomputeColumn(int col)
{
    const QList<int> refs = m_columns[col].formula.referencedColumns();
    if (refs.isEmpty())
        return;
    // Treating the first referenced column as just written brings in this formula, along with
    // others that name the same column.
    for (int r = 1; r < m_rowCount; ++r)
        recompute(r, refs.first());
}

QString SpreadModel::displayText(int row, int col) const
{
    const QString& text = cell(row, col).text;
    // Leaving early keeps empty cells blank: no lone percent sign and no check caption.
    if (text.isEmpty())
        return text;
    const CellFormat f = format(row, col);
    switch (f.kind) {
    case CellKind::Money: return moneyText(text, f.decimals);
    // The number is not scaled: a stored 12.5 shows as 12.5%.
    case CellKind::Percent: return text + QLatin1Char('%');
    case CellKind::Check: return f.checkCaption;
    default: return text;
    }
}

CellFormat SpreadModel::format(int row, int col) const
{
    const Cell* c = find(row, col);
    if (c && c->format)
        return *c->format;
    // A position outside the grid gets a default format.
    return valid(row, col) ? m_columns[col].format : CellFormat{};
}

const CellFormat& SpreadModel::columnFormat(int col) const
{
    static const CellFormat none;
    return col >= 0 && col < m_colCount ? m_columns[col].format : none;
}

void SpreadModel::setColumnFormat(int col, const CellFormat& f)
{
    if (col < 1 || col >= m_colCount)
        return;
    m_columns[col].format = f;
    for (int r = 1; r < m_rowCount; ++r) {
        const Cell* c = find(r, col);
        // Stored text is put into the new format's form. Cells with a format of their own are
        // skipped, since the column's does not apply to them.
        if (c && !c->format && !c->data.text.isEmpty())
            writeText(r, col, c->data.text);
    }
    // Cells that were not rewritten may still change alignment or kind, so the whole column is
    // announced. Without data rows there is no index to name.
    if (m_rowCount > 1)
        Q_EMIT dataChanged(index(0, col - 1), index(m_rowCount - 2, col - 1));
}

void SpreadModel::setCellFormat(int row, int col, const CellFormat& f)
{
    if (!valid(row, col))
        return;
    // Must precede writeText, which looks the format up again.
    at(row, col).format = std::make_shared<const CellFormat>(f);
    writeText(row, col, cell(row, col).text);
}

void SpreadModel::setListItems(int row, int col, const QStringList& items)
{
    if (!valid(row, col))
        return;
    // Starts from the format in force, so kind and decimals survive. The cell then owns a copy,
    // and later column format changes no longer reach it.
    CellFormat f = format(row, col);
    f.items = items;
    at(row, col).format = std::make_shared<const CellFormat>(f);
    if (row >= 1 && col >= 1)
        Q_EMIT dataChanged(indexAt(row, col), indexAt(row, col));
}

// Gives -1 when the text is not among the items, and the first match when an item occurs twice.
int SpreadModel::comboIndex(int row, int col) const
{
    return format(row, col).items.indexOf(cell(row, col).text);
}

void SpreadModel::setComboIndex(int row, int col, int i)
{
    const QStringList items = format(row, col).items;
    // An index outside the list, such as -1, empties the cell.
    setText(row, col, i >= 0 && i < items.size() ? items[i] : QString());
}

void SpreadModel::setColumnFormula(int col, const QString& text)
{
    if (col < 1 || col >= m_colCount)
        return;
    m_columns[col].formula = ColumnFormula::parse(text);
    recomputeColumn(col);
}

QString SpreadModel::columnFormula(int col) const
{
    return col >= 1 && col < m_colCount ? m_columns[col].formula.text() : QString();
}

bool SpreadModel::isLocked(int row, int col) const
{
    const Cell* c = find(row, col);
    if (c && c->locked)
        return *c->locked;
    return valid(row, col) && m_columns[col].locked;
}

void SpreadModel::setColumnLocked(int col, bool locked)
{
    if (col < 1 || col >= m_colCount)
        return;
    m_columns[col].locked = locked;
    if (m_rowCount > 1)
        Q_EMIT dataChanged(index(0, col - 1), index(m_rowCount - 2, col - 1));
}

void SpreadModel::setCellLocked(int row, int col, bool locked)
{
    if (row < 1 || col < 1 || !valid(row, col))
        return;
    at(row, col).locked = locked;
    Q_EMIT dataChanged(indexAt(row, col), indexAt(row, col));
}

void SpreadModel::setLockColor(const QColor& color)
{
    m_lockColor = color;
    if (m_rowCount > 1 && m_colCount > 1)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 2, m_colCount - 2));
}

QColor SpreadModel::background(int row, int col) const
{
    // The lock colour covers both the cell's and the row's own colour; these show again once the
    // cell is unlocked.
    if (row >= 1 && col >= 1 && isLocked(row, col))
        return m_lockColor;
    const Cell* c = find(row, col);
    if (c && c->background.isValid())
        return c->background;
    return valid(row, col) ? m_rows[row].background : QColor();
}

void SpreadModel::setRowBackground(int row, const QColor& color)
{
    // Setting the same colour again causes no repaint.
    if (row < 1 || row >= m_rowCount || m_rows[row].background == color)
        return;
    m_rows[row].background = color;
    if (m_colCount > 1)
        Q_EMIT dataChanged(index(row - 1, 0), index(row - 1, m_colCount - 2));
}

void SpreadModel::setCellBackground(int row, int col, const QColor& color)
{
    if (row < 1 || col < 1 || !valid(row, col))
        return;
    // An invalid colour lets the row's background show through again.
    at(row, col).background = color;
    Q_EMIT dataChanged(indexAt(row, col), indexAt(row, col));
}

QColor SpreadModel::textColor(int row, int col) const
{
    const Cell* c = find(row, col);
    return c && c->text.isValid() ? c->text : m_textColor;
}

void SpreadModel::setCellTextColor(int row, int col, const QColor& color)
{
    if (row < 1 || col < 1 || !valid(row, col))
        return;
    at(row, col).text = color;
    Q_EMIT dataChanged(indexAt(row, col), indexAt(row, col));
}

void SpreadModel::setTextColor(const QColor& color)
{
    m_textColor = color;
    if (m_rowCount > 1 && m_colCount > 1)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 2, m_colCount - 2));
}

bool SpreadModel::isCell(const QModelIndex& index) const
{
    // The bounds test also turns away an index kept from before rows or columns were removed.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

int SpreadModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount - 1;
}

int SpreadModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_colCount - 1;
}

QVariant SpreadModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole: return displayText(row, col);
    case Qt::EditRole: return cell(row, col).text;
    case Qt::BackgroundRole: {
        const QColor c = background(row, col);
        // An empty QVariant tells the view that the model sets no colour here.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = textColor(row, col);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const CellFormat f = format(row, col);
        // A bare check box is centred; one with a caption is aligned like text.
        if (f.kind == CellKind::Check && f.checkCaption.isEmpty())
            return int(Qt::AlignCenter);
        return int((f.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case CheckRole: return cell(row, col).text == QLatin1String("1");
    case KindRole: return int(format(row, col).kind);
    case LockedRole: return isLocked(row, col);
    default: return {};
    }
}

bool SpreadModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isCell(index))
        return false;
    // Typed text gets the same treatment as a program's setText, formulas included. True means it
    // was taken, not that it parsed as a number.
    writeText(index.row() + 1, index.column() + 1, value.toString());
    return true;
}

Qt::ItemFlags SpreadModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    // Check cells never open an editor; SpreadView toggles them by writing "0" or "1" through
    // setText.
    if (!isLocked(row, col) && format(row, col).kind != CellKind::Check)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SpreadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return cell(0, section + 1).text;
    const QString& text = cell(section + 1, 0).text;
    // A row without a caption shows its number counted from 1, so section 4 shows "5".
    return text.isEmpty() ? QString::number(section + 1) : text;
}

} // namespace ui
