/*
 * Mirrors column layout from one SpreadGrid to another and passes sideways scrolling both ways.
 * Width and layout signals run one way, from the lines grid into the totals grid, while the
 * left-column signal is wired in both directions, with m_following shared between them to stop the
 * echo. Construction ends with a full sync, so the two match before the first signal arrives.
 */
#include "platform/ui/grid/GridLink.h"

#include "platform/ui/grid/SpreadGrid.h"

namespace ui {

// Without a parent given, the link belongs to the lines grid and is deleted with it.
GridLink::GridLink(SpreadGrid* lines, SpreadGrid* totals, QObject* parent)
    : QObject(parent ? parent : lines), m_lines(lines), m_totals(totals)
{
    totals->setHeaderVisible(false);
    totals->setVerticalBarVisible(false);
    totals->setColumnBarVisible(false);
    connect(lines, &SpreadGrid::columnResized, this, &GridLink::copyWidths);
    connect(lines, &SpreadGrid::columnLayoutChanged, this, &GridLink::sync);
    connect(lines, &SpreadGrid::leftColumnChanged, this, [this] { follow(m_lines, m_totals); });
    connect(totals, &SpreadGrid::leftColumnChanged, this, [this] { follow(m_totals, m_lines); });
    sync();
}

void GridLink::sync()
{
    // The count comes first because hidden flags and widths are then set by column index.
    if (m_totals->columnCount() != m_lines->columnCount())
        m_totals->setColumnCount(m_lines->columnCount());
    for (int c = 0; c < m_lines->columnCount(); ++c)
        if (m_totals->isColumnHidden(c) != m_lines->isColumnHidden(c))
            m_totals->setColumnHidden(c, m_lines->isColumnHidden(c));
    if (m_totals->frozenColumns() != m_lines->frozenColumns())
        m_totals->setFrozenColumns(m_lines->frozenColumns());
    copyWidths();
    follow(m_lines, m_totals);
}

void GridLink::copyWidths()
{
    for (int c = 0; c < m_lines->columnCount(); ++c)
        if (m_totals->columnWidth(c) != m_lines->columnWidth(c))
            m_totals->setColumnWidth(c, m_lines->columnWidth(c));
}

void GridLink::follow(SpreadGrid* from, SpreadGrid* to)
{
    if (m_following)
        return;
    m_following = true;   // the other grid's change would come straight back
    to->setLeftColumn(from->leftColumn());
    m_following = false;
}

} // namespace ui
