/*
 * Shows rows of text in a table framed as a child of its host, placed beside a cell. Headings,
 * widths and rows are filled in first, each change of rows refitting the height; showBelow() then
 * settles width, side and number of rows within the host. While the focus stays in the field, its
 * owner can pass keys to handleKey() to move the selection. A choice leaves through the chosen
 * signal, on a click or on Enter in the table.
 */
#include "platform/ui/input/ListPopup.h"

#include "platform/ui/grid/GridUnits.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int kCellPadding = 8;
constexpr int kMinRows = 8;

} // namespace

ListPopup::ListPopup(QWidget* parent) : QFrame(parent), m_table(new QTableWidget(this))
{
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_table);
    // Shown under a cell or field while the operator types there: it takes the focus only
    // when clicked, so typing goes on.
    m_table->setFocusPolicy(Qt::ClickFocus);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The list is as wide as its columns, so no horizontal bar ever covers the last row.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setWordWrap(false);
    m_table->installEventFilter(this);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row) { Q_EMIT chosen(row); });
    // Hidden explicitly, so that showing the host does not show the list too; showBelow() does
    // that.
    hide();
}

void ListPopup::setHeadings(const QStringList& headings)
{
    m_table->setColumnCount(int(headings.size()));
    m_table->setHorizontalHeaderLabels(headings);
}

void ListPopup::setHeadingsVisible(bool visible)
{
    m_table->horizontalHeader()->setVisible(visible);
    fitHeight();
}

void ListPopup::setColumnHidden(int col, bool hidden)
{
    m_table->setColumnHidden(col, hidden);
}

void ListPopup::setColumnWidthTwips(int col, int twips)
{
    // Kept apart from the table's own width, because fitColumns() resizes the columns to their
    // contents and needs this as the lower bound.
    m_minWidths.insert(col, GridUnits::twipsToPixels(twips, GridUnits::screenDpi()));
    m_table->setColumnWidth(col, m_minWidths.value(col));
}

void ListPopup::setRows(const QList<QStringList>& rows)
{
    clear();
    for (const QStringList& cells : rows)
        addRow(cells);
}

void ListPopup::addRow(const QStringList& cells)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // A row longer than the headings widens the table: four cells under three headings add a
    // fourth column. clear() takes away rows only, so that column stays.
    if (m_table->columnCount() < cells.size())
        m_table->setColumnCount(int(cells.size()));
    for (int c = 0; c < cells.size(); ++c)
        m_table->setItem(row, c, new QTableWidgetItem(cells[c]));
    fitHeight();
}

void ListPopup::clear()
{
    m_table->setRowCount(0);
    fitHeight();
}

int ListPopup::rowCount() const
{
    return m_table->rowCount();
}

QString ListPopup::cell(int row, int col) const
{
    const QTableWidgetItem* item = m_table->item(row, col);
    // A row given fewer cells than there are columns has no item there and reads as empty.
    return item ? item->text() : QString();
}

int ListPopup::selectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void ListPopup::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        m_table->clearSelection();
        return;
    }
    m_table->selectRow(row);
    m_table->scrollTo(m_table->model()->index(row, 0));
}

void ListPopup::setVisibleRows(int rows)
{
    // At least 1, as this is the upper bound of clamps whose lower bound is 1.
    m_visibleRows = std::max(1, rows);
    fitHeight();
}

int ListPopup::chromeHeight() const
{
    // isHidden() asks about the header itself; isVisible() would also be false while the popup is
    // not shown yet, and the heading's height would be missed.
    const int header = m_table->horizontalHeader()->isHidden() ? 0 : m_table->horizontalHeader()->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    return header + 2 * m_table->frameWidth() + 2 * frameWidth() + margins.top() + margins.bottom();
}

int ListPopup::rowHeight() const
{
    return m_table->verticalHeader()->defaultSectionSize();
}

void ListPopup::fitHeight()
{
    // An empty list still stands one row high.
    fitRows(std::clamp(rowCount(), 1, m_visibleRows));
}

void ListPopup::fitRows(int rows)
{
    setFixedHeight(chromeHeight() + rows * rowHeight());
}

// Every column as wide as its heading and texts (at least the width the window gave it).
int ListPopup::fitColumns()
{
    // A stretched last column would report the width it fills instead of the width its texts need,
    // so stretching is off while measuring.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->resizeColumnsToContents();
    int total = 0;
    for (int col = 0; col < m_table->columnCount(); ++col) {
        if (m_table->isColumnHidden(col))
            continue;
        // Texts of 60 pixels give 68 with the padding; a set width of 100 wins over that, one of
        // 50 does not.
        const int width = std::max(m_table->columnWidth(col) + kCellPadding, m_minWidths.value(col));
        m_table->setColumnWidth(col, width);
        total += width;
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    return total;
}

void ListPopup::showBelow(const QRect& cellRect, int widthTwips)
{
    const int shownRows = std::clamp(rowCount(), 1, m_visibleRows);
    const bool scrolls = rowCount() > shownRows;
    const QMargins margins = layout()->contentsMargins();
    const int chromeWidth = 2 * m_table->frameWidth() + 2 * frameWidth() + margins.left() + margins.right()
                            + (scrolls ? m_table->verticalScrollBar()->sizeHint().width() : 0);
    int width = std::max(GridUnits::twipsToPixels(widthTwips, GridUnits::screenDpi()), fitColumns() + chromeWidth);
    // QRect's bottom is its last row of pixels, so one more is the first below the cell.
    // `cellRect` is in the host's coordinates, as move() takes them.
    QPoint at = cellRect.bottomLeft() + QPoint(0, 1);
    int rows = shownRows;
    if (const QWidget* host = parentWidget()) {
        width = std::min(width, host->width());
        // Near the right edge the list slides left: 200 wide in a host of 400, under a cell at
        // 300, it starts at 200.
        at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - width)));
        // Below the cell when the rows fit there, else above it when they fit there, else on
        // the roomier side with as many rows as fit (never fewer than eight).
        const int below = host->height() - at.y();
        const int above = cellRect.top() - 1;
        auto heightFor = [this](int n) { return chromeHeight() + n * rowHeight(); };
        if (heightFor(rows) > below) {
            const bool up = heightFor(rows) <= above || above > below;
            const int room = up ? above : below;
            // With a chrome of 30 and rows of 20, twelve rows need 270. Given 100 below and 220
            // above, the list goes up with (220 - 30) / 20 = 9 rows. A list shorter than eight
            // rows keeps its own count as the lower bound.
            if (heightFor(rows) > room)
                rows = std::clamp((room - chromeHeight()) / rowHeight(), std::min(kMinRows, rows), rows);
            if (up)
                at.setY(std::max(0, cellRect.top() - 1 - heightFor(rows)));
        }
    }
    // A later addRow(), clear() or setVisibleRows() sets the height by row count again, without
    // regard to the room in the host, so fill the list before showing it.
    fitRows(rows);
    setFixedWidth(width);
    move(at);
    show();
    raise();
}

bool ListPopup::handleKey(int key)
{
    // A page is one row less than is shown, so that one row stays in sight: 7 for 8 visible rows.
    const int page = std::max(1, m_visibleRows - 1);
    const int last = rowCount() - 1;
    // With nothing selected this is -1: Down goes to row 0, and Up is clamped to row 0 as well.
    const int row = selectedRow();
    int target = row;
    switch (key) {
    case Qt::Key_Up: target = row - 1; break;
    case Qt::Key_Down: target = row + 1; break;
    case Qt::Key_PageUp: target = row - page; break;
    case Qt::Key_PageDown: target = row + page; break;
    default: return false;
    }
    if (last >= 0)
        selectRow(std::clamp(target, 0, last));
    // The four keys count as handled even when the list is empty.
    return true;
}

bool ListPopup::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The table gets keys only once a click gave it the focus; Enter with no row selected goes
        // on to the default handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedRow() >= 0) {
            Q_EMIT chosen(selectedRow());
            return true;
        }
    }
    return QFrame::eventFilter(object, event);
}

} // namespace ui
