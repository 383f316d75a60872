/*
 * Locks a line edit and recolours its background through a changed copy of its own palette.
 */
#include "platform/ui/input/ReadOnlyLook.h"

#include <QLineEdit>
#include <QPalette>

namespace ui {

void setReadOnlyLook(QLineEdit& box)
{
    box.setReadOnly(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box.setPalette(palette);
}

} // namespace ui
