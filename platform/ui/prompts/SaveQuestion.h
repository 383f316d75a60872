#pragma once

#include <QString>
#include <functional>

namespace ui {

// Before a window throws away what was typed and not saved (closing it, Esc, reading its rows
// anew): asks `question` with 是, 否 and 取消. 是 runs `save`; the window may go on when the save
// succeeded or the operator answered 否, and stays as it is on 取消.
bool maySetChangesAside(const QString& question, const QString& title, const std::function<bool()>& save);

} // namespace ui
