#pragma once

#include <Qt>

namespace ui {

enum class Align { General, Left, Center, Right };

// Layout tables store 1 (left), 4 (centre), 7 (right); anything else is general.
Align alignFromCode(int code);
// General aligns numbers right and other text left, vertically centred in every case.
Qt::Alignment qtAlignment(Align align, bool numeric);

} // namespace ui
