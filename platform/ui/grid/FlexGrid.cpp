/*
 * Joins a model, a view, a header and a column fitter into one grid whose row numbers start with
 * the fixed rows. The view and its indexes count data rows from 0, so calls convert by fixedRows()
 * on the way in and out. Texts, styles and hidden flags are kept in the model, while widths and
 * header heights are remembered here in twips. Widths set by the caller, the fitter or the
 * operator all end in m_widthsTwips and columnResized, but only the operator's stop the fitter.
 */
#include "platform/ui/grid/FlexGrid.h"

#include "platform/ui/grid/ColumnFitter.h"
#include "platform/ui/grid/DisplayFormat.h"
#include "platform/ui/grid/FlexDelegate.h"
#include "platform/ui/grid/FlexModel.h"
#include "platform/ui/grid/FlexView.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/grid/MultiRowHeader.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

int toPx(int twips)
{
    return GridUnits::twipsToPixels(twips, GridUnits::screenDpi());
}

int toTwips(int px)
{
    return GridUnits::pixelsToTwips(px, GridUnits::screenDpi());
}

} // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QWidget(parent), m_model(new FlexModel(this)), m_view(new FlexView(this)),
      m_header(new MultiRowHeader(m_model, m_view))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_view->columnBar());
    setFocusProxy(m_view);

    m_view->setHorizontalHeader(m_header);
    // The view has a selection model only once a model is set, so this must come before the
    // connection to currentRowChanged below.
    m_view->setModel(m_model);
    // Fitted widths come back through the public setter, so they are stored and signalled like a
    // caller's; isApplying() tells the two apart there.
    m_fitter = new ColumnFitter(m_view, [this](int col, int px) { setColumnWidthTwips(col, toTwips(px)); });
    m_view->setItemDelegate(new FlexDelegate(m_header, m_view));
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same state as setFrozenColumns(0) gives: one fixed section, and the flag for frozen
    // columns off.
    m_view->setFixedSections(1, false);
    setMultiSelect(false);

    connect(m_view, &FlexView::keyPressed, this, &FlexGrid::keyPressed);
    connect(m_view, &FlexView::cellDoubleClicked, this, [this](const QModelIndex& index) {
        // With 2 fixed rows, a double click on the first data row reports row 2.
        Q_EMIT doubleClicked(index.row() + fixedRows(), index.column());
    });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Q_EMIT contextMenuRequested(m_view->viewport()->mapToGlobal(pos)); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { Q_EMIT currentRowChanged(current.isValid() ? current.row() + fixedRows() : -1); });
    // The header sends this for widths set by the program as well; operatorResized sorts those
    // out.
    connect(m_header, &QHeaderView::sectionResized, this, &FlexGrid::operatorResized);
    connect(m_model, &FlexModel::modelReset, this, &FlexGrid::applyHiddenRows);
    // Rows may come hidden by their style.
    connect(m_model, &FlexModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // `first` and `last` are both included and count data rows, whereas the model's
        // isRowHidden takes a grid row.
        for (int r = first; r <= last; ++r)
            if (m_model->isRowHidden(r + fixedRows()))
                m_view->setRowHidden(r, true);
    });
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::rowCount() const
{
    return m_model->gridRows();
}

void FlexGrid::setRowCount(int rows)
{
    m_model->setGridRows(rows);
}

int FlexGrid::columnCount() const
{
    return m_model->gridColumns();
}

void FlexGrid::setColumnCount(int cols)
{
    m_model->setGridColumns(cols);
    // Widths of dropped columns are forgotten: going from 5 columns to 3 erases those of 3 and 4,
    // so columns added again later do not inherit them.
    for (auto it = m_widthsTwips.begin(); it != m_widthsTwips.end();)
        it = it.key() >= cols ? m_widthsTwips.erase(it) : std::next(it);
    // The remaining widths are put on the view again, so that they hold even where the column
    // change rebuilt the header's sections.
    for (auto it = m_widthsTwips.cbegin(); it != m_widthsTwips.cend(); ++it)
        m_view->setSectionWidth(it.key(), toPx(it.value()));
}

int FlexGrid::fixedRows() const
{
    return m_model->fixedRows();
}

void FlexGrid::setFixedRows(int rows)
{
    m_model->setFixedRows(rows);
    // The header's height depends on how many fixed rows it shows, so it is worked out again after
    // the model has the new number.
    m_header->updateHeight();
}

QString FlexGrid::text(int row, int col) const
{
    return m_model->text(row, col);
}

void FlexGrid::setText(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

QString FlexGrid::displayText(int row, int col) const
{
    return m_model->displayText(row, col);
}

int FlexGrid::appendRow(const QString& tabSeparated)
{
    return m_model->appendRow(tabSeparated);
}

int FlexGrid::appendRow(QStringList cells)
{
    return m_model->appendRow(std::move(cells));
}

void FlexGrid::removeRow(int row)
{
    m_model->removeGridRow(row);
}

void FlexGrid::beginBulk()
{
    m_model->beginBulk();
}

void FlexGrid::endBulk()
{
    m_model->endBulk();
}

void FlexGrid::setColumnHidden(int col, bool hidden)
{
    m_view->setSectionHiddenByCaller(col, hidden);
}

bool FlexGrid::isColumnHidden(int col) const
{
    return m_view->isSectionHiddenByCaller(col);
}

void FlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < fixedRows())
        return;
    // Both are told: the view does the hiding, and the model's flag is what applyHiddenRows
    // restores it from.
    m_model->setRowHidden(row, hidden);
    m_view->setRowHidden(modelRow(row), hidden);
}

bool FlexGrid::isRowRead(int row) const
{
    return m_model->isRowRead(row);
}

bool FlexGrid::isRowHidden(int row) const
{
    return m_model->isRowHidden(row);
}

// A reset forgets which rows the view hid; the model remembers.
void FlexGrid::applyHiddenRows()
{
    QHeaderView* rows = m_view->verticalHeader();
    // Sections still hidden may no longer match the model's rows, so all are shown before the
    // model's list is applied. The pass over every row is skipped when none is hidden.
    if (rows->hiddenSectionCount() > 0)
        for (int r = 0; r < rows->count(); ++r)
            rows->setSectionHidden(r, false);
    for (int r : m_model->hiddenDataRows())
        rows->setSectionHidden(r, true);
}

void FlexGrid::setColumnAlign(int col, Align align)
{
    m_model->setColumnAlign(col, align);
}

void FlexGrid::setHeaderAlign(int col, Align align)
{
    m_model->setHeaderAlign(col, align);
}

Qt::Alignment FlexGrid::alignment(int row, int col) const
{
    return m_model->alignment(row, col);
}

void FlexGrid::setColumnFormat(int col, const QString& pattern)
{
    m_model->setColumnFormat(col, pattern);
}

QString FlexGrid::columnFormat(int col) const
{
    return m_model->columnFormat(col);
}

bool FlexGrid::isNumberColumn(int col) const
{
    // Judged by the column's format and not by its texts: "#,##0" makes a number column, while
    // "Short Date", "@" or no format does not.
    return DisplayFormat::parse(columnFormat(col)).isNumeric();
}

int FlexGrid::columnWidthTwips(int col) const
{
    // A stored width is returned as it was set. Going through whole pixels would change it: at 96
    // dpi a pixel is 15 twips, so 100 twips could not come back as 100.
    if (m_widthsTwips.contains(col))
        return m_widthsTwips.value(col);
    return toTwips(m_view->sectionWidth(col));
}

void FlexGrid::setColumnWidthTwips(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        return;
    // Only widths from outside the fitter become its base; otherwise each fitted width would be
    // the starting point of the next fit.
    if (!m_fitter->isApplying())
        m_fitter->setBase(col, toPx(twips));
    // Stored before the view is changed, because the resize signal arrives during the next call.
    // operatorResized then finds the same pixels and ignores it, where it would otherwise take the
    // change for a drag and stop the fitter.
    m_widthsTwips.insert(col, twips);
    m_view->setSectionWidth(col, toPx(twips));
    Q_EMIT columnResized(col);
}

void FlexGrid::fitColumnsToContents()
{
    m_fitter->start();
}

void FlexGrid::sizeColumnsToTexts()
{
    // Hidden columns keep the width they had.
    for (int col = 0; col < columnCount(); ++col)
        if (!isColumnHidden(col))
            setColumnWidthTwips(col, toTwips(m_view->textWidth(col)));
}

void FlexGrid::operatorResized(int col, int, int px)
{
    // A size of 0 comes from hiding a column and must not replace its width. A size equal to the
    // stored one is the program's own: at 96 dpi, with 1500 twips stored, 100 px is ignored, while
    // 120 px is stored as 1800.
    if (px <= 0 || (m_widthsTwips.contains(col) && toPx(m_widthsTwips.value(col)) == px))
        return;
    m_widthsTwips.insert(col, toTwips(px));
    m_fitter->stop();   // the operator's width stays as dragged
    Q_EMIT columnResized(col);
}

int FlexGrid::rowHeightTwips(int row) const
{
    // A header row gives back the twips it was set to, or its measured height if it was never set.
    if (row < fixedRows())
        return m_headerTwips.value(row, toTwips(m_header->rowHeightPx(row)));
    return toTwips(m_view->rowHeight(modelRow(row)));
}

void FlexGrid::setRowHeightTwips(int row, int twips)
{
    if (row < 0 || row >= rowCount())
        return;
    // Only header heights are remembered in twips. A data row lives in the view alone and is
    // raised to the minimum: asking for 15 px where the minimum is 20 gives 20.
    if (row < fixedRows()) {
        m_headerTwips.insert(row, twips);
        m_header->setRowHeightPx(row, toPx(twips));
    } else
        m_view->setRowHeight(modelRow(row), std::max(toPx(twips), m_view->verticalHeader()->minimumSectionSize()));
}

void FlexGrid::setMinRowHeightTwips(int twips)
{
    // Never lower than a line of the grid's font plus 2 pixels, however small the height asked
    // for.
    const int px = std::max(toPx(twips), fontMetrics().height() + 2);
    // The minimum also bounds later calls of setRowHeightTwips, while the default serves rows that
    // were given no height of their own.
    m_view->verticalHeader()->setMinimumSectionSize(px);
    m_view->verticalHeader()->setDefaultSectionSize(px);
}

void FlexGrid::setFixedBackground(const QColor& color)
{
    m_header->setFixedBackground(color);
}

QColor FlexGrid::fixedBackground() const
{
    return m_header->fixedBackground();
}

QColor FlexGrid::cellBackground(int row, int) const
{
    // Below the header the colour belongs to the whole row, so the column plays no part.
    return row < fixedRows() ? fixedBackground() : rowBackground(row);
}

void FlexGrid::setRowBackground(int row, const QColor& color)
{
    m_model->setRowBackground(row, color);
}

QColor FlexGrid::rowBackground(int row) const
{
    return m_model->rowBackground(row);
}

void FlexGrid::setRowBorder(int row, const RowBorder& border)
{
    m_model->setRowBorder(row, border);
}

RowBorder FlexGrid::rowBorder(int row) const
{
    return m_model->rowBorder(row);
}

void FlexGrid::setMergeAcross(int fixedRow, bool merge)
{
    m_header->setMergeAcross(fixedRow, merge);
}

void FlexGrid::setMergeDown(int col, bool merge)
{
    m_header->setMergeDown(col, merge);
}

QRect FlexGrid::headerSpan(int row, int col) const
{
    return m_header->span(row, col);
}

void FlexGrid::setFrozenColumns(int count)
{
    // At least one column is left to scroll: of 5 columns at most 4 can be frozen, so asking for 9
    // gives 4. The limit uses the present column count, which therefore has to be set first.
    m_frozen = std::clamp(count, 0, std::max(0, columnCount() - 1));
    // The view is given one section more than the frozen count, so 2 frozen columns make 3 fixed
    // sections.
    m_view->setFixedSections(m_frozen + 1, m_frozen > 0);
}

int FlexGrid::frozenColumns() const
{
    return m_frozen;
}

int FlexGrid::leftColumn() const
{
    return m_view->leftSection();
}

void FlexGrid::setLeftColumn(int col)
{
    m_view->setLeftSection(col);
}

int FlexGrid::modelRow(int row) const
{
    // Not checked: a header row gives a negative number, and callers that build an index from it
    // test that the index is valid.
    return row - fixedRows();
}

int FlexGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() + fixedRows() : -1;
}

// The cursor's column is a shown one: in a hidden column the arrow keys would find no cell to
// move to, and a list set to its last row could not be stepped back from it.
int FlexGrid::cursorColumn() const
{
    // The search starts at the left column in view, so that placing the cursor does not scroll the
    // grid sideways. With column 1 leftmost but hidden, it gives 2; with no shown column from
    // there on, it gives the starting one.
    const int left = std::max(0, m_view->leftSection());
    for (int col = left; col < columnCount(); ++col)
        if (!isColumnHidden(col))
            return col;
    return left;
}

void FlexGrid::setCurrentRow(int row, bool select)
{
    const QModelIndex index = m_model->index(modelRow(row), cursorColumn());
    if (!index.isValid())
        return;
    // Without `select` the cursor moves and the selection stays as it is; with it, the whole row
    // replaces the selection.
    const auto flags = select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                              : QItemSelectionModel::NoUpdate;
    m_view->selectionModel()->setCurrentIndex(index, flags);
    m_view->scrollTo(index);
}

int FlexGrid::topRow() const
{
    const int r = m_view->rowAt(0);
    // An empty list, with no row at the top, answers with the number its first data row would
    // have.
    return r < 0 ? fixedRows() : r + fixedRows();
}

void FlexGrid::setTopRow(int row)
{
    const QModelIndex index = m_model->index(modelRow(row), cursorColumn());
    if (index.isValid())
        m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void FlexGrid::setMultiSelect(bool multi)
{
    m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool FlexGrid::isRowSelected(int row) const
{
    // Header rows are ruled out first, as they have no row in the selection model.
    return row >= fixedRows() && m_view->selectionModel()->isRowSelected(modelRow(row), {});
}

QList<int> FlexGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row() + fixedRows();
    // The selection model lists rows by its ranges, not from top to bottom, so they are sorted for
    // the caller.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FlexGrid::selectRow(int row, bool on)
{
    // Column 0 is enough, since the Rows flag extends the change to the whole row. Other rows and
    // the cursor are left alone, and the view's single-selection mode does not limit this call.
    const QModelIndex index = m_model->index(modelRow(row), 0);
    if (!index.isValid())
        return;
    m_view->selectionModel()->select(index, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                | QItemSelectionModel::Rows);
}

} // namespace ui
