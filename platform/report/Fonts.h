#pragma once

#include "platform/report/Template.h"

#include <QFont>

namespace rk {

// Maps the template font names of the Windows era onto the CJK fonts installed here; runs once.
void installFontSubstitutes();
// A font sized in twips (pixel size = points x 20) for a painter whose unit is the twip.
QFont twipFont(const FontDef& resolved);

} // namespace rk
