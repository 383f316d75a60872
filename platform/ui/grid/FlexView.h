#pragma once

#include "platform/ui/grid/GridViewBase.h"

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
    int headingWidth(int section) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The frame of the current row spans the whole row: repaint it all when it moves or the
    // keyboard comes or goes.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace ui
