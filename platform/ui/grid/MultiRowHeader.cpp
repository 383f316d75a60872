/*
 * Paints a header of several rows whose texts, alignment and borders come from the FlexModel.
 * span() decides which cells form one merged block, and both painting and textWidth() rely on it.
 * Row heights live here and add up through rowTop() to the header's height, so changes to them go
 * through updateHeight(). Setters for colour and merging just repaint, since they leave the height
 * alone.
 */
#include "platform/ui/grid/MultiRowHeader.h"

#include "platform/ui/grid/FlexModel.h"

#include <QPainter>
#include <QSet>

namespace ui {

namespace {

constexpr int kTextMargin = 2;

} // namespace

MultiRowHeader::MultiRowHeader(FlexModel* model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // A reset may change the number of fixed rows, and the header's height depends on it.
    connect(model, &FlexModel::modelReset, this, &MultiRowHeader::updateHeight);
    connect(model, &FlexModel::headerDataChanged, this, [this] { viewport()->update(); });
}

int MultiRowHeader::defaultRowHeightPx() const
{
    return fontMetrics().height() + 8;
}

void MultiRowHeader::setRowHeightPx(int fixedRow, int px)
{
    // Rows skipped over are filled with -1, which rowHeightPx() reads as the default height.
    // Setting row 2 to 30 on an empty list stores -1, -1, 30. A height of 0 is a real value, while
    // a negative one brings the default back.
    while (m_rowHeights.size() <= fixedRow)
        m_rowHeights << -1;
    m_rowHeights[fixedRow] = px;
    updateHeight();
}

int MultiRowHeader::rowHeightPx(int fixedRow) const
{
    const int px = fixedRow < m_rowHeights.size() ? m_rowHeights[fixedRow] : -1;
    return px >= 0 ? px : defaultRowHeightPx();
}

int MultiRowHeader::rowTop(int row) const
{
    int top = 0;
    for (int r = 0; r < row; ++r)
        top += rowHeightPx(r);
    return top;
}

void MultiRowHeader::updateHeight()
{
    // rowTop() of the row after the last one is the sum of all the row heights.
    setFixedHeight(rowTop(m_model->fixedRows()));
    updateGeometry();
    viewport()->update();
}

QSize MultiRowHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), rowTop(m_model->fixedRows()));
}

void MultiRowHeader::setFixedBackground(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

void MultiRowHeader::setMergeAcross(int fixedRow, bool merge)
{
    merge ? (void)m_mergeAcrossRows.insert(fixedRow) : (void)m_mergeAcrossRows.remove(fixedRow);
    viewport()->update();
}

void MultiRowHeader::setMergeDown(int col, bool merge)
{
    merge ? (void)m_mergeDownCols.insert(col) : (void)m_mergeDownCols.remove(col);
    viewport()->update();
}

// Empty texts do not merge, so neighbouring blank cells keep their own borders.
bool MultiRowHeader::sameAcross(int row, int a, int b) const
{
    const QString t = m_model->text(row, a);
    return m_mergeAcrossRows.contains(row) && !t.isEmpty() && t == m_model->text(row, b);
}

bool MultiRowHeader::sameDown(int col, int a, int b) const
{
    const QString t = m_model->text(a, col);
    return m_mergeDownCols.contains(col) && !t.isEmpty() && t == m_model->text(b, col);
}

// Merges join shown neighbours only, so a hidden column never splits a caption.
QRect MultiRowHeader::span(int row, int col) const
{
    if (row < 0 || row >= m_model->fixedRows())
        return QRect(col, row, 1, 1);
    int top = row;
    int bottom = row;
    // The block first grows up and down within the column, comparing against the cell asked for.
    while (top > 0 && sameDown(col, top - 1, row))
        --top;
    while (bottom + 1 < m_model->fixedRows() && sameDown(col, bottom + 1, row))
        ++bottom;
    // Steps in visual order, as the columns appear, and passes over hidden ones; -1 means there is
    // no shown column that way.
    auto shownNeighbour = [this](int logical, int step) {
        for (int v = visualIndex(logical) + step; v >= 0 && v < count(); v += step)
            if (!isSectionHidden(logicalIndex(v)))
                return logicalIndex(v);
        return -1;
    };
    int left = col;
    int right = col;
    // The test uses the block's top row, so the cells of a column merged downwards get the same
    // sideways extent. For texts A, A, B in row 0 with merging across on and no merging down,
    // span(0, 1) starts at column 0 and is 2 columns wide.
    for (int n = shownNeighbour(left, -1); n >= 0 && sameAcross(top, n, col); n = shownNeighbour(left, -1))
        left = n;
    for (int n = shownNeighbour(right, 1); n >= 0 && sameAcross(top, n, col); n = shownNeighbour(right, 1))
        right = n;
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

int MultiRowHeader::textWidth(int col) const
{
    int widest = 0;
    for (int row = 0; row < m_model->fixedRows(); ++row)
        if (span(row, col).width() == 1)
            widest = std::max(widest, fontMetrics().horizontalAdvance(m_model->text(row, col)));
    return widest;
}

void MultiRowHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // visualIndexAt() gives -1 where no section lies. On the left that becomes the first section;
    // on the right it means the columns end before the viewport does, so painting runs to the last
    // one.
    const int firstVisual = std::max(0, visualIndexAt(0));
    int lastVisual = visualIndexAt(viewport()->width() - 1);
    if (lastVisual < 0)
        lastVisual = count() - 1;
    QSet<QPair<int, int>> painted;
    for (int row = 0; row < m_model->fixedRows(); ++row) {
        for (int v = firstVisual; v <= lastVisual; ++v) {
            const int col = logicalIndex(v);
            if (isSectionHidden(col))
                continue;
            QRect cellSpan = span(row, col);
            if (isSectionHidden(cellSpan.left()) || visualIndex(cellSpan.left()) < firstVisual)
                cellSpan.setLeft(col);   // the span's start is scrolled out: paint from here
            if (painted.contains({cellSpan.top(), cellSpan.left()}))
                continue;
            painted.insert({cellSpan.top(), cellSpan.left()});
            paintCell(painter, cellSpan.top(), cellSpan.left(), cellSpan);
        }
    }
}

void MultiRowHeader::paintCell(QPainter& painter, int row, int col, const QRect& cellSpan)
{
    const int x = sectionViewportPosition(col);
    int width = 0;
    // Hidden columns inside the block add nothing, as their section size is 0.
    for (int c = cellSpan.left(); c <= cellSpan.right(); ++c)
        width += sectionSize(c);
    int height = 0;
    for (int r = cellSpan.top(); r <= cellSpan.bottom(); ++r)
        height += rowHeightPx(r);
    const QRect rect(x, rowTop(row), width, height);
    painter.fillRect(rect, m_background);
    // The light grid lines are drawn at the right and bottom edges only; the left and top ones
    // come from the neighbouring cells.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     int(m_model->alignment(row, col)) | Qt::TextWordWrap, m_model->text(row, col));
    // The rectangle is one pixel smaller at the right and bottom, so the row's own border lines
    // there fall beside the light lines instead of on them.
    m_model->rowBorder(row).paint(painter, rect.adjusted(0, 0, -1, -1), col == logicalIndexAt(0),
                                  cellSpan.right() == logicalIndexAt(length() - 1));
}

} // namespace ui
