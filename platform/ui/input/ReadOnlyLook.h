#pragma once

class QLineEdit;

namespace ui {

// Makes a box read-only and shows it so, on the window's colour: a read-only box that looks
// like any other invites typing that goes nowhere.
void setReadOnlyLook(QLineEdit& box);

} // namespace ui
