/*
 * Puts one numbering, with the header row and row-header column as 0, over a cell model and a
 * table view. Contents, formats and locks go to the model; moves, editing and scrolling go to the
 * view, whose rows and sections are one lower, so grid column 3 is section 2. Column widths in
 * characters and row heights in points are kept here and turned into pixels when applied. Calls
 * that change the number or order of rows or columns commit the open edit before they touch the
 * model. What the operator does comes back as view signals and is passed on under grid numbers.
 */
#include "platform/ui/grid/SpreadGrid.h"

#include "platform/ui/grid/ColumnFitter.h"
#include "platform/ui/input/FocusChain.h"
#include "platform/ui/grid/GridUnits.h"
#include "platform/ui/grid/SpreadModel.h"
#include "platform/ui/grid/SpreadView.h"
#include "platform/ui/input/TypedEntry.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

// The model is made before the view that shows it, and the view before the fitter that sizes its
// columns; the members are declared in that order, which is what decides it.
SpreadGrid::SpreadGrid(QWidget* parent)
    : QWidget(parent), m_model(new SpreadModel(this)), m_view(new SpreadView(m_model, this)),
      m_fitter(new ColumnFitter(m_view, [this](int section, int px) {
          // Fitted widths take the same path as widths set by the program, so they too are stored
          // in characters and raise columnResized. The fitter counts sections from 0, hence the +
          // 1.
          setColumnWidth(section + 1, GridUnits::pixelsToChars(px, zeroAdvance()));
      }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_view->columnBar());
    setFocusProxy(m_view);
    // The callback answers true when no edit is open or the open one could be committed.
    new TypedEntry(this, [this] { return !m_view->isEditing() || m_view->commitEdit(); });

    connect(m_view, &SpreadView::leavingCell, this, &SpreadGrid::leavingCell);
    connect(m_view, &SpreadView::editing, this, &SpreadGrid::editing);
    connect(m_view, &SpreadView::edited, this, &SpreadGrid::edited);
    connect(m_view, &SpreadView::dropDownPressed, this, &SpreadGrid::dropDownPressed);
    connect(m_view, &SpreadView::listClosed, this, &SpreadGrid::listClosed);
    connect(m_view, &SpreadView::listIndexChanged, this, &SpreadGrid::listIndexChanged);
    connect(m_view, &SpreadView::tipRequested, this, &SpreadGrid::tipRequested);
    connect(m_view, &SpreadView::keyPressed, this, &SpreadGrid::keyPressed);
    connect(m_view, &SpreadView::gridDoubleClicked, this, &SpreadGrid::doubleClicked);
    connect(m_view, &SpreadView::leftSectionChanged, this,
            [this](int oldLeft, int newLeft) { Q_EMIT leftColumnChanged(oldLeft + 1, newLeft + 1); });
    // This fires for widths set by the program as well as for drags; operatorResized() tells them
    // apart by comparing pixels.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { operatorResized(section + 1, size); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &SpreadGrid::focusMoved);
    // Starts with the header row and one data row, then the row-header column and one data column.
    // Both calls use the view and the model, so they come after these are set up.
    setRowCount(2);
    setColumnCount(2);
}

// QObject would drop the connection by itself only after this class's members are gone, while the
// child widgets are deleted later still than those members.
SpreadGrid::~SpreadGrid()
{
    disconnect(m_focusWatch);   // children going away move the focus
}

// Another window taking the focus (a picker, a message) is not leaving the grid; the grid is
// left when the focus lands elsewhere in its own window.
void SpreadGrid::focusMoved(QWidget*, QWidget* now)
{
    // A null widget means that the application has lost the focus. The flag stays as it was, so
    // coming back to the same cell raises no second focusEntered.
    if (!now || now->window() != window())
        return;
    const bool inside = FocusChain::isInside(now, this);
    // Focus moving between the view and an editor inside the grid changes nothing and raises no
    // signal.
    if (inside == m_hasFocus)
        return;
    // Set before the signals go out, so a handler that moves the focus again finds the new state
    // here.
    m_hasFocus = inside;
    if (inside) {
        Q_EMIT focusEntered();
        return;
    }
    // The view deals with the loss first; handlers of focusLeft run after it.
    m_view->focusLeftGrid(now);
    Q_EMIT focusLeft(now);
}

int SpreadGrid::rowCount() const
{
    return m_model->gridRows();
}

void SpreadGrid::setRowCount(int rows)
{
    // Committed while the edited row still exists, since a smaller count may remove it.
    m_view->commitEdit();
    const int before = rowCount();
    m_model->setGridRows(rows);
    // Runs upwards so that a height passes from row to row: growing from 2 to 4 rows with row 1 at
    // 15 points gives row 2 its 15, then row 3 takes them from row 2. When the count shrinks, the
    // loop does nothing.
    for (int row = before; row < rows; ++row)
        takeNeighbourHeight(row);
    // Heights of removed rows are forgotten, so a row added later under the same number does not
    // get an old height back.
    for (auto it = m_heights.begin(); it != m_heights.end();)
        it = it.key() >= rows ? m_heights.erase(it) : std::next(it);
    m_view->resetActiveCell();
}

// Shifts the sized rows from `row` on by `by` (+1 after an insert, -1 after a removal).
void SpreadGrid::shiftHeights(int row, int by)
{
    // Built as a new table because shifting in place could overwrite a height not yet moved. With
    // rows 1, 2, 3 at 15, 20, 12, an insert at 2 gives 1, 3, 4 at 15, 20, 12, leaving row 2 unset;
    // a removal at 2 gives 1, 2 at 15, 12, the removed row's 20 matching neither branch. The
    // header row's height stays at 0.
    QHash<int, double> shifted;
    for (auto it = m_heights.cbegin(); it != m_heights.cend(); ++it) {
        if (it.key() < row || it.key() == 0)
            shifted.insert(it.key(), it.value());
        else if (by > 0 || it.key() > row)
            shifted.insert(it.key() + by, it.value());
    }
    m_heights = shifted;
}

// A row the grid adds takes the height of the data row above it (below it at the top), so
// rows sized by the window and rows added later look alike.
void SpreadGrid::takeNeighbourHeight(int row)
{
    // Row 5 looks at row 4, but row 1 looks at row 2, because row 0 is the header and its height
    // is no model for data. A neighbour without a set height leaves the new row at the view's
    // default.
    const int neighbour = row > 1 ? row - 1 : row + 1;
    if (row < 1 || neighbour >= rowCount() || !m_heights.contains(neighbour))
        return;
    setRowHeight(row, m_heights.value(neighbour));
}

int SpreadGrid::columnCount() const
{
    return m_model->gridColumns();
}

void SpreadGrid::setColumnCount(int cols)
{
    m_view->commitEdit();
    m_model->setGridColumns(cols);
    // Widths of removed columns are forgotten. Unlike rows, added columns take no size from a
    // neighbour.
    for (auto it = m_widths.begin(); it != m_widths.end();)
        it = it.key() >= cols ? m_widths.erase(it) : std::next(it);
    m_view->resetActiveCell();
    Q_EMIT columnLayoutChanged();
}

void SpreadGrid::insertRow(int row)
{
    m_view->commitEdit();
    // Row 0 stays the header, so the first place is 1; rowCount() itself is allowed and appends
    // after the last row.
    row = std::clamp(row, 1, rowCount());
    m_model->insertGridRow(row);
    // The heights move before the new row looks for its neighbour: for an insert at 1, the former
    // row 1 must already be at 2.
    shiftHeights(row, 1);
    takeNeighbourHeight(row);
    m_view->resetActiveCell();
}

void SpreadGrid::removeRow(int row)
{
    m_view->commitEdit();
    m_model->removeGridRow(row);
    shiftHeights(row, -1);
    m_view->resetActiveCell();
}

void SpreadGrid::swapRows(int a, int b)
{
    // The edit ends while its row still holds its own data; afterwards the same position shows the
    // other row. Set heights stay with the row numbers.
    m_view->commitEdit();
    m_model->swapGridRows(a, b);
}

void SpreadGrid::swapColumns(int a, int b)
{
    m_view->commitEdit();
    m_model->swapGridColumns(a, b);
}

int SpreadGrid::lastDataRow() const
{
    return m_model->lastDataRow();
}

void SpreadGrid::clear(int row1, int col1, int row2, int col2)
{
    m_model->clear(row1, col1, row2, col2);
}

QString SpreadGrid::text(int row, int col) const
{
    return m_model->cell(row, col).text;
}

void SpreadGrid::setText(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

double SpreadGrid::number(int row, int col) const
{
    // An empty cell and a typed zero both give 0 here; text() tells them apart.
    return m_model->value(row, col).value_or(0.0);
}

void SpreadGrid::setNumber(int row, int col, double value)
{
    m_model->setNumber(row, col, value);
}

QString SpreadGrid::code(int row, int col) const
{
    return m_model->cell(row, col).code;
}

void SpreadGrid::setCode(int row, int col, const QString& code)
{
    m_model->setCode(row, col, code);
}

QString SpreadGrid::id(int row, int col) const
{
    return m_model->cell(row, col).id;
}

void SpreadGrid::setId(int row, int col, const QString& id)
{
    m_model->setId(row, col, id);
}

CellData SpreadGrid::cell(int row, int col) const
{
    return m_model->cell(row, col);
}

void SpreadGrid::setCell(int row, int col, const CellData& data)
{
    m_model->setCell(row, col, data);
}

void SpreadGrid::setColumnFormat(int col, const CellFormat& format)
{
    m_model->setColumnFormat(col, format);
}

void SpreadGrid::setCellFormat(int row, int col, const CellFormat& format)
{
    m_model->setCellFormat(row, col, format);
}

CellFormat SpreadGrid::cellFormat(int row, int col) const
{
    return m_model->format(row, col);
}

void SpreadGrid::setListItems(int row, int col, const QStringList& items)
{
    m_model->setListItems(row, col, items);
}

void SpreadGrid::setListItemsText(int row, int col, const QString& tabSeparated)
{
    // Empty parts are kept, so two tabs in a row make an empty item and the later items keep their
    // indexes.
    m_model->setListItems(row, col, tabSeparated.split(QLatin1Char('\t')));
}

int SpreadGrid::comboIndex(int row, int col) const
{
    return m_model->comboIndex(row, col);
}

void SpreadGrid::setComboIndex(int row, int col, int index)
{
    m_model->setComboIndex(row, col, index);
}

void SpreadGrid::setColumnFormula(int col, const QString& formula)
{
    m_model->setColumnFormula(col, formula);
}

void SpreadGrid::setColumnLocked(int col, bool locked)
{
    m_model->setColumnLocked(col, locked);
}

void SpreadGrid::setCellLocked(int row, int col, bool locked)
{
    m_model->setCellLocked(row, col, locked);
}

bool SpreadGrid::isLocked(int row, int col) const
{
    return m_model->isLocked(row, col);
}

void SpreadGrid::setLockColor(const QColor& color)
{
    m_model->setLockColor(color);
}

void SpreadGrid::setReadOnly(bool readOnly)
{
    m_view->setReadOnly(readOnly);
}

bool SpreadGrid::isReadOnly() const
{
    return m_view->isReadOnly();
}

void SpreadGrid::setEnterGoesDown(bool down)
{
    m_view->setEnterGoesDown(down);
}

void SpreadGrid::setArrowsSkipLocked(bool skip)
{
    m_view->setArrowsSkipLocked(skip);
}

void SpreadGrid::setEntryOrder(const QList<int>& columns)
{
    m_view->setEntryOrder(columns);
}

void SpreadGrid::setColumnHidden(int col, bool hidden)
{
    // Column 0 is the view's vertical header, not a section. Numbers outside the grid hide
    // nothing, though columnLayoutChanged is still raised.
    if (col == 0)
        setRowHeaderVisible(!hidden);
    else if (col > 0 && col < columnCount())
        m_view->setSectionHiddenByCaller(col - 1, hidden);
    Q_EMIT columnLayoutChanged();
}

bool SpreadGrid::isColumnHidden(int col) const
{
    return col == 0 ? !isRowHeaderVisible() : m_view->isSectionHiddenByCaller(col - 1);
}

void SpreadGrid::setRowHidden(int row, bool hidden)
{
    if (row == 0)
        setHeaderVisible(!hidden);
    else
        m_view->setRowHidden(row - 1, hidden);
}

bool SpreadGrid::isRowHidden(int row) const
{
    // isHidden() reports whether the header itself was hidden; isVisible() would also be false
    // while the grid's window is not shown.
    return row == 0 ? m_view->horizontalHeader()->isHidden() : m_view->isRowHidden(row - 1);
}

// Widths are kept in characters of the grid font and heights no lower than its text, so a
// new font re-lays every set width and height.
void SpreadGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // Iterates over a copy, since setColumnWidth() writes into m_widths and could invalidate the
    // iterators. The heights below are copied for the same reason.
    const QHash<int, double> widths = m_widths;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        setColumnWidth(it.key(), it.value());
    // Has to come before the set heights are applied, or it would overwrite them.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->textRowHeight());   // resizes every row
    const QHash<int, double> heights = m_heights;
    for (auto it = heights.cbegin(); it != heights.cend(); ++it)
        setRowHeight(it.key(), it.value());
}

double SpreadGrid::zeroAdvance() const
{
    return GridUnits::zeroAdvance(m_view->font());
}

void SpreadGrid::setColumnWidth(int col, double chars)
{
    if (col < 0 || col >= columnCount())
        return;
    // Stored before the view is resized: if 10 characters come to 75 pixels, the resize to 75 then
    // matches the stored width in operatorResized() and is not taken for a drag, which would stop
    // the fitter.
    m_widths.insert(col, chars);
    const int px = GridUnits::charsToPixels(chars, zeroAdvance());
    // A width that comes from the fitter itself must not become its base, or each fit would start
    // from the result of the last one.
    if (col > 0 && !m_fitter->isApplying())
        m_fitter->setBase(col - 1, px);
    if (col == 0)
        m_view->verticalHeader()->setFixedWidth(px);
    else
        m_view->setSectionWidth(col - 1, px);
    Q_EMIT columnResized(col);
}

double SpreadGrid::columnWidth(int col) const
{
    // A set width is returned exactly as given, free of pixel rounding; only a column never sized
    // is measured from the screen.
    if (m_widths.contains(col))
        return m_widths.value(col);
    const int px = col == 0 ? m_view->verticalHeader()->width() : m_view->sectionWidth(col - 1);
    return GridUnits::pixelsToChars(px, zeroAdvance());
}

// Widths stay in characters, so only a drag that really changed the pixels replaces them.
void SpreadGrid::operatorResized(int col, int px)
{
    // A hidden section reports size 0; ignoring it keeps the stored width for when the column is
    // shown again.
    if (px <= 0 || (m_widths.contains(col) && GridUnits::charsToPixels(m_widths.value(col), zeroAdvance()) == px))
        return;
    m_widths.insert(col, GridUnits::pixelsToChars(px, zeroAdvance()));
    m_fitter->stop();   // the operator's width stays as dragged
    Q_EMIT columnResized(col);
}

void SpreadGrid::fitColumnsToContents(const QSet<int>& keptColumns)
{
    // Columns 1 and 3 become sections 0 and 2.
    QSet<int> sections;
    for (int col : keptColumns)
        sections << col - 1;
    m_fitter->start(sections);
}

// The height asked for is kept as given; a row is drawn no lower than its text needs, so a
// layout's small height or a larger font never cuts the text.
void SpreadGrid::setRowHeight(int row, double points)
{
    // If 12 points come to 16 pixels but the text needs 20, the row is drawn at 20 while
    // rowHeight() still answers 12. A smaller font later can then bring the row back to 16.
    const int px = std::max(GridUnits::pointsToPixels(points, GridUnits::screenDpi()), m_view->textRowHeight());
    m_heights.insert(row, points);
    if (row == 0)
        m_view->horizontalHeader()->setFixedHeight(px);
    else if (row > 0 && row < rowCount())
        m_view->setRowHeight(row - 1, px);
}

double SpreadGrid::rowHeight(int row) const
{
    if (m_heights.contains(row))
        return m_heights.value(row);
    const int px = row == 0 ? m_view->horizontalHeader()->height() : m_view->rowHeight(row - 1);
    return GridUnits::pixelsToPoints(px, GridUnits::screenDpi());
}

void SpreadGrid::setRowBackground(int row, const QColor& color)
{
    m_model->setRowBackground(row, color);
}

void SpreadGrid::setCellTextColor(int row, int col, const QColor& color)
{
    m_model->setCellTextColor(row, col, color);
}

QColor SpreadGrid::cellTextColor(int row, int col) const
{
    return m_model->textColor(row, col);
}

void SpreadGrid::setCellBackground(int row, int col, const QColor& color)
{
    m_model->setCellBackground(row, col, color);
}

void SpreadGrid::setTextColor(const QColor& color)
{
    m_model->setTextColor(color);
}

void SpreadGrid::setRowHeaderVisible(bool visible)
{
    m_view->verticalHeader()->setVisible(visible);
}

bool SpreadGrid::isRowHeaderVisible() const
{
    return !m_view->verticalHeader()->isHidden();
}

void SpreadGrid::setHeaderVisible(bool visible)
{
    m_view->horizontalHeader()->setVisible(visible);
}

void SpreadGrid::setVerticalBarVisible(bool visible)
{
    m_view->setVerticalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void SpreadGrid::setColumnBarVisible(bool visible)
{
    m_view->setColumnBarVisible(visible);
}

void SpreadGrid::setFrozenColumns(int count)
{
    // The row-header column does not count as frozen: with 4 columns, asking for 5 gives 3.
    m_frozen = std::clamp(count, 0, columnCount() - 1);
    m_view->setFixedSections(m_frozen);
    Q_EMIT columnLayoutChanged();
}

int SpreadGrid::frozenColumns() const
{
    return m_frozen;
}

int SpreadGrid::leftColumn() const
{
    return m_view->leftSection() + 1;
}

void SpreadGrid::setLeftColumn(int col)
{
    m_view->setLeftSection(col - 1);
}

int SpreadGrid::topRow() const
{
    // rowAt() gives -1 when no row lies at the top edge, which makes the result 0.
    return m_view->rowAt(0) + 1;
}

void SpreadGrid::setTopRow(int row)
{
    // Aims at the column that is already leftmost, so the scroll is about rows and not sideways. A
    // row without a valid index is ignored.
    const QModelIndex index = m_model->indexAt(row, leftColumn());
    if (index.isValid())
        m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

int SpreadGrid::activeRow() const
{
    return m_view->activeRow();
}

int SpreadGrid::activeCol() const
{
    return m_view->activeCol();
}

bool SpreadGrid::setActiveCell(int row, int col, Notify notify)
{
    return m_view->requestMove(row, col, notify == Notify::Yes);
}

void SpreadGrid::redirectMove(int row, int col)
{
    m_view->redirectMove(row, col);
}

bool SpreadGrid::isEditing() const
{
    return m_view->isEditing();
}

bool SpreadGrid::editCell()
{
    return m_view->openEditor();
}

bool SpreadGrid::commitEdit()
{
    return m_view->commitEdit();
}

QRect SpreadGrid::cellRect(int row, int col, const QWidget* relativeTo) const
{
    // The rectangle is in viewport coordinates, and is returned so when no widget is given.
    // Otherwise its corner goes through screen coordinates, so `relativeTo` need not be a parent
    // or child of the grid; the size stays the same.
    const QRect rect = m_view->gridCellRect(row, col);
    if (!relativeTo)
        return rect;
    return QRect(relativeTo->mapFromGlobal(m_view->viewport()->mapToGlobal(rect.topLeft())), rect.size());
}

void SpreadGrid::setTipStyle(const TipStyle& style)
{
    m_view->setTipStyle(style);
}

void SpreadGrid::setTipsEnabled(bool enabled)
{
    m_view->setTipsEnabled(enabled);
}

} // namespace ui
