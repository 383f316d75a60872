#include "platform/ui/grid/FlexView.h"

#include "platform/ui/grid/MultiRowHeader.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

FlexView::FlexView(QWidget* parent) : GridViewBase(parent)
{
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
}

int FlexView::headingWidth(int section) const
{
    if (const auto* header = qobject_cast<const MultiRowHeader*>(horizontalHeader()))
        return header->textWidth(section);
    return GridViewBase::headingWidth(section);
}

void FlexView::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    Q_EMIT keyPressed(event->key(), event->modifiers(), &handled);
    if (handled)
        return;
    // Rows are selected whole: sideways keys scroll the columns instead of moving a cell.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        scrollColumns(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    GridViewBase::keyPressEvent(event);
}

// Reported for any double click on a row, not only one whose press the view saw first.
void FlexView::mouseDoubleClickEvent(QMouseEvent* event)
{
    GridViewBase::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        Q_EMIT cellDoubleClicked(index);
}

void FlexView::focusInEvent(QFocusEvent* event)
{
    GridViewBase::focusInEvent(event);
    viewport()->update();
}

void FlexView::focusOutEvent(QFocusEvent* event)
{
    GridViewBase::focusOutEvent(event);
    viewport()->update();
}

void FlexView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    GridViewBase::currentChanged(current, previous);
    viewport()->update();
}

} // namespace ui
