#pragma once

#include <QString>

namespace sheet {

// How every sheet this program writes or reads holds a figure as text: the number of at most 15
// significant digits nearest to the value, in plain decimal notation, never in exponent form
// (3000000, 0.0001, and 9.8 for 9.8000000000000007). A double carries noise past its 15th
// digit, which no person typed and no screen shows.
QString figureText(double value);

// The number format that shows `figure` (a figureText) with the places it has and no more:
// "0.000000" for 12345678.123456, "0" for a whole number. A spreadsheet's General format shows
// what fits its column instead: 1E+08 for 99999999.99.
QString placesFormat(const QString& figure);

// The characters of the sheet's font `text` takes: a Chinese character takes two.
int charsOf(const QString& text);

} // namespace sheet
