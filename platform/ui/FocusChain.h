#pragma once

class QWidget;

namespace ui {

// Moves the focus on from a widget as Tab does (Enter in head fields and text boxes).
class FocusChain {
public:
    static void next(QWidget* from);
    static void previous(QWidget* from);
};

} // namespace ui
