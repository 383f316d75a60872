/*
 * Scrolls a table sideways by hiding whole columns instead of shifting pixels. m_fixed and m_left
 * hold the scroll state, m_callerHidden the columns hidden on request and m_widths the widths;
 * applyLeft() turns them into hidden and shown header sections, and updateBar() brings the
 * separate bar into line. The bar, the sideways wheel, scrollTo() and scrollColumns() go through
 * setLeftSection(), which runs both steps and then emits leftSectionChanged.
 */
#include "platform/ui/grid/GridViewBase.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

GridViewBase::GridViewBase(QWidget* parent)
    : QTableView(parent), m_bar(new QScrollBar(Qt::Horizontal, parent ? parent : this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, &GridViewBase::setLeftSection);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Hiding a section resizes it to 0, and applyLeft() resizes the sections it shows again;
        // neither is a new width, so only other resizes, such as a dragged edge, are kept.
        if (!m_applying && size > 0)
            m_widths.insert(section, size);
        updateBar();
    });
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, &GridViewBase::refreshSections);
}

void GridViewBase::setFixedSections(int count, bool markEdge)
{
    m_fixed = std::max(0, count);
    m_markEdge = markEdge;
    // The leftmost scrolling section cannot lie inside the fixed block, so a larger count pushes
    // it along.
    if (m_left < m_fixed)
        m_left = m_fixed;
    applyLeft();
    updateBar();
    viewport()->update();
}

// Returning early on an unchanged section, before anything is emitted, ends the round trip between
// linked views. The inner max keeps the clamp's upper bound from dropping below m_fixed when no
// section lies beyond the fixed block.
void GridViewBase::setLeftSection(int section)
{
    // Beyond the bar's maximum is allowed: a linked grid may be narrower than this one.
    section = std::clamp(section, m_fixed, std::max(m_fixed, horizontalHeader()->count() - 1));
    if (section == m_left)
        return;
    const int old = m_left;
    m_left = section;
    applyLeft();
    updateBar();
    Q_EMIT leftSectionChanged(old, section);
}

void GridViewBase::scrollColumns(int step)
{
    setLeftSection(nextShown(m_left, step));
}

void GridViewBase::setSectionHiddenByCaller(int section, bool hidden)
{
    if (hidden)
        m_callerHidden.insert(section);
    else
        m_callerHidden.remove(section);
    applyLeft();
    updateBar();
}

void GridViewBase::setSectionWidth(int section, int px)
{
    m_widths.insert(section, px);
    horizontalHeader()->resizeSection(section, px);
    updateBar();
}

int GridViewBase::sectionWidth(int section) const
{
    // The header reports 0 for a hidden section, so the kept width is used, or the default size
    // where none was set.
    return m_widths.value(section, horizontalHeader()->defaultSectionSize());
}

int GridViewBase::textWidth(int section) const
{
    constexpr int kSampleRows = 500;   // enough to judge a column; long lists stay quick
    constexpr int kPadding = 10;       // the cell's text margins and grid line
    const QFontMetrics metrics(font());
    int needed = headingWidth(section);
    const int rows = std::min(model()->rowCount(), kSampleRows);
    for (int row = 0; row < rows; ++row)
        if (!isRowHidden(row))
            needed = std::max(needed, metrics.horizontalAdvance(model()->index(row, section).data().toString()));
    return needed + kPadding;
}

int GridViewBase::headingWidth(int section) const
{
    const QHeaderView* header = horizontalHeader();
    if (header->isHidden())
        return 0;
    return header->fontMetrics().horizontalAdvance(model()->headerData(section, Qt::Horizontal).toString());
}

void GridViewBase::setColumnBarVisible(bool visible)
{
    m_barVisible = visible;
    updateBar();
}

void GridViewBase::refreshSections()
{
    const int count = horizontalHeader()->count();
    // Entries of sections that are gone are dropped, so that a section added later under the same
    // number does not inherit them.
    for (auto it = m_callerHidden.begin(); it != m_callerHidden.end();)
        it = *it >= count ? m_callerHidden.erase(it) : std::next(it);
    for (auto it = m_widths.begin(); it != m_widths.end();)
        it = it.key() >= count ? m_widths.erase(it) : std::next(it);
    if (m_left >= count)
        m_left = std::max(m_fixed, count - 1);
    applyLeft();
    updateBar();
}

void GridViewBase::applyLeft()
{
    QHeaderView* header = horizontalHeader();
    m_applying = true;
    for (int i = 0; i < header->count(); ++i) {
        // With m_fixed 1 and m_left 3, sections 1 and 2 are hidden by scrolling; section 0 stays
        // unless the caller hid it.
        const bool hidden = m_callerHidden.contains(i) || (i >= m_fixed && i < m_left);
        if (header->isSectionHidden(i) != hidden) {
            header->setSectionHidden(i, hidden);
            // The width may have been changed through setSectionWidth() while the section was
            // hidden, so it is applied again on showing.
            if (!hidden)
                header->resizeSection(i, sectionWidth(i));
        }
    }
    m_applying = false;
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

int GridViewBase::fixedWidth() const
{
    int width = 0;
    for (int i = 0; i < m_fixed && i < horizontalHeader()->count(); ++i)
        if (!m_callerHidden.contains(i))
            width += sectionWidth(i);
    return width;
}

bool GridViewBase::fitsFrom(int left, int section) const
{
    int width = fixedWidth();
    for (int i = left; i <= section; ++i)
        if (!m_callerHidden.contains(i))
            width += sectionWidth(i);
    return width <= viewport()->width();
}

// Finds the lowest left section from which the last shown section still fits. With a fixed block
// of 50, a viewport of 300 and sections 1 to 4 of 100 each, the room is 250: sections 4 and 3 take
// 200, section 2 would make 300, so the result is 3. The last shown section is taken even when it
// is wider than the room.
int GridViewBase::maxLeft() const
{
    const int count = horizontalHeader()->count();
    const int room = viewport()->width() - fixedWidth();
    int width = 0;
    int left = count;
    for (int i = count - 1; i >= m_fixed; --i) {
        if (m_callerHidden.contains(i))
            continue;
        if (width + sectionWidth(i) > room && left < count)
            break;
        width += sectionWidth(i);
        left = i;
    }
    return std::max(m_fixed, left == count ? m_fixed : left);
}

int GridViewBase::nextShown(int section, int step) const
{
    const int count = horizontalHeader()->count();
    for (int i = section + step; i >= m_fixed && i < count; i += step)
        if (!m_callerHidden.contains(i))
            return i;
    // With no shown section in that direction the section itself comes back, which
    // setLeftSection() treats as no move.
    return section;
}

void GridViewBase::updateBar()
{
    // m_left may lie beyond maxLeft(), so the range is stretched to hold it and the bar does not
    // clamp the value.
    const int max = std::max(maxLeft(), m_left);
    // Setting range and value would otherwise call setLeftSection() back while the bar is being
    // adjusted.
    m_bar->blockSignals(true);
    m_bar->setRange(m_fixed, max);
    m_bar->setValue(m_left);
    m_bar->blockSignals(false);
    m_bar->setVisible(m_barVisible && max > m_fixed);
}

void GridViewBase::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int section = index.column();
    if (index.isValid() && section >= m_fixed && !m_callerHidden.contains(section)) {
        int left = std::min(m_left, section);
        // Moves the left section on until the target fits. In the example at maxLeft(), going from
        // left 1 to section 4 needs 450, then 350, then 250 pixels, so it stops at 3. A target too
        // wide to fit at all ends up leftmost.
        while (left < section && !fitsFrom(left, section))
            left = nextShown(left, 1) == left ? section : nextShown(left, 1);
        setLeftSection(left);
    }
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(0);
}

void GridViewBase::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
    if (!sideways) {
        QTableView::wheelEvent(event);
        return;
    }
    // A wheel turned with Shift may report its movement in either axis, so y stands in when x is
    // 0. One event moves one column, whatever the size of its delta.
    const int d = delta.x() != 0 ? delta.x() : delta.y();
    scrollColumns(d > 0 ? -1 : 1);
    event->accept();
}

void GridViewBase::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateBar();
}

void GridViewBase::updateGeometries()
{
    QTableView::updateGeometries();
    // The base class sets a range from the column widths; an empty range keeps the view's own bar
    // from adding a pixel offset to the column scrolling.
    horizontalScrollBar()->setRange(0, 0);
}

void GridViewBase::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_markEdge || m_fixed <= 0)
        return;
    int last = -1;
    for (int i = 0; i < m_fixed && i < horizontalHeader()->count(); ++i)
        if (!horizontalHeader()->isSectionHidden(i))
            last = i;
    if (last < 0)
        return;
    // x is the first pixel after the fixed block, so the two-pixel edge covers the last pixel of
    // the block and the first one after it.
    const int x = columnViewportPosition(last) + columnWidth(last);
    QPainter painter(viewport());
    painter.fillRect(QRect(x - 1, 0, 2, viewport()->height()), palette().color(QPalette::Dark));
}

} // namespace ui
