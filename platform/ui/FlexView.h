#pragma once

#include "platform/ui/GridViewBase.h"

namespace ui {

// The list grid's view: whole-row selection, and keys offered to the window before the
// view handles them.
class FlexView : public GridViewBase {
    Q_OBJECT
public:
    explicit FlexView(QWidget* parent);

Q_SIGNALS:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void cellDoubleClicked(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace ui
