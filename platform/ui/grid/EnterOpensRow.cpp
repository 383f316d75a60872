/*
 * Listens to the grid's keyPressed signal and, for either Enter key, sets the handled flag before
 * running `open`; other keys leave the flag as it was.
 */
#include "platform/ui/grid/EnterOpensRow.h"

#include "platform/ui/grid/FlexGrid.h"

namespace ui {

void enterOpensRow(FlexGrid& grid, QObject* context, std::function<void()> open)
{
    QObject::connect(&grid, &FlexGrid::keyPressed, context,
                     [open = std::move(open)](int key, Qt::KeyboardModifiers, bool* handled) {
                         if (key != Qt::Key_Return && key != Qt::Key_Enter)
                             return;
                         *handled = true;
                         open();
                     });
}

} // namespace ui
