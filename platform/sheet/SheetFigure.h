#pragma once

#include <QString>

namespace sheet {

// How every sheet this program writes or reads holds a figure as text: the number of at most 15
// significant digits nearest to the value, in plain decimal notation, never in exponent form
// (3000000, 0.0001, and 9.8 for 9.8000000000000007). A double carries noise past its 15th
// digit, which no person typed and no screen shows.
QString figureText(double value);

} // namespace sheet
