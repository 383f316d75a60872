#pragma once

#include <QObject>
#include <functional>

namespace ui {

class FlexGrid;

// Enter (or the keypad's Enter) on a list's row runs `open`, which is what a double click on
// the row does, so that a list is worked from the keyboard; `context` ends the link.
void enterOpensRow(FlexGrid& grid, QObject* context, std::function<void()> open);

} // namespace ui
