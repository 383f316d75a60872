#pragma once

#include <QString>

class QApplication;

namespace ui {

// The program's one look for buttons, edits, combos and lists: a flat style sheet.
class FlatStyle {
public:
    static QString styleSheet();
    static void apply(QApplication& app);
};

} // namespace ui
