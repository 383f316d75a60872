/*
 * Paints a cell in layers, each over the one before: fill, text, the row's border, then the frame
 * of the current row. What to draw comes from the index's roles, while the header given at
 * construction tells which cells end the row. Tips use the same figure role as the painting, so
 * only a figure too wide for its column gets the special tip.
 */
#include "platform/ui/grid/FlexDelegate.h"

#include "platform/ui/grid/CellText.h"
#include "platform/ui/grid/FlexModel.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace ui {

FlexDelegate::FlexDelegate(const QHeaderView* columns, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(columns)
{
}

void FlexDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    // A row without a tint falls back to the palette's base colour; selection then overrides
    // either.
    QColor fill = background.isValid() ? background.value<QColor>() : option.palette.color(QPalette::Base);
    if (selected)
        fill = option.palette.color(QPalette::Highlight);
    painter->fillRect(option.rect, fill);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(celltext::kTextMargin, 0, -celltext::kTextMargin, 0);
    const QString text = celltext::fitted(option.fontMetrics, index.data().toString(), textRect.width(),
                                          index.data(FlexModel::FigureRole).toBool());
    painter->drawText(textRect, index.data(Qt::TextAlignmentRole).toInt(), text);

    // The row's side lines belong on its first and last shown cells.
    const int first = m_columns->logicalIndexAt(0);
    // Asked by position rather than by column number, because a hidden column takes no width and
    // must not be given the row's side line.
    const int last = m_columns->logicalIndexAt(m_columns->length() - 1);
    const bool firstCell = index.column() == first;
    const bool lastCell = index.column() == last;
    const auto border = index.data(FlexModel::BorderRole).value<RowBorder>();
    if (border.any())
        border.paint(*painter, option.rect, firstCell, lastCell);
    paintFocusedRow(painter, option, index, firstCell, lastCell);
}

// A figure shown as "###" gives itself whole in its tip, with the column to widen.
bool FlexDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    const QString text = index.data().toString();
    if (event->type() != QEvent::ToolTip
        || !celltext::showsTooNarrow(option.fontMetrics, text, option.rect.width(), index.data(FlexModel::FigureRole).toBool()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The title comes from the header's own role, so that the tip can name the column to widen.
    const QString title = index.model()->headerData(index.column(), Qt::Horizontal, FlexModel::TitleRole).toString();
    QToolTip::showText(event->globalPos(), celltext::tooNarrowTip(text, title), view, option.rect);
    return true;
}

// The current row of a list that has the keyboard is framed, so that arrows and Enter show
// where they act even when the row is not selected.
void FlexDelegate::paintFocusedRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                   bool firstCell, bool lastCell) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only rows are compared: the current index is a single cell, yet each cell of its row has to
    // draw its piece of the frame.
    if (!view || !view->hasFocus() || view->currentIndex().row() != index.row())
        return;
    painter->save();
    // The active group's colour is asked for whatever state the window is in, and darkened so that
    // the frame stands out on a selected row's highlight too.
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight).darker(130), 2));
    // A pen 2 pixels wide reaches one pixel to either side of its line, so the inset keeps the
    // stroke inside the cell, where painting the neighbours does not cut it.
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // Inner cells draw just top and bottom, which join into one frame around the whole row.
    if (firstCell)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    if (lastCell)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

} // namespace ui
