#pragma once

class QTabWidget;

namespace ui {

// Ctrl+Tab or Ctrl+PgDn goes to the next page of a tab widget, Ctrl+Shift+Tab or Ctrl+PgUp to
// the previous one, wherever the focus is on its pages. As shortcuts they come before the keys
// a grid walks its cells with, and before the window area that takes Ctrl+Tab for its windows.
class TabKeys {
public:
    static void install(QTabWidget* tabs);
};

} // namespace ui
