#pragma once

class QWidget;

namespace ui {

// Moves the focus on from a widget as Tab does (Enter in head fields and text boxes).
class FocusChain {
public:
    static void next(QWidget* from);
    static void previous(QWidget* from);
    // Whether `widget` is `root` or lies below it; parentWidget() crosses window borders, so a
    // widget's own popups count as inside it.
    static bool isInside(const QWidget* widget, const QWidget* root);
};

} // namespace ui
