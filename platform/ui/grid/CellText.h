#pragma once

#include <QString>

class QFontMetrics;

// The text a grid cell paints in its width. Text too wide is cut with "…", but a figure is
// never cut inside: one too wide shows as "###", and its tip gives it whole and names the
// column to widen. What is a figure is the column's kind (its format a number's), never the
// look of the text: a code, barcode or bill number of digits is text, and is cut.
namespace ui::celltext {

inline const QString kTooNarrow = QStringLiteral("###");
// The room a cell leaves on either side of its text, in pixels.
constexpr int kTextMargin = 3;

// `text` as a cell `width` pixels wide paints it; `figure`: the cell's column holds figures.
QString fitted(const QFontMetrics& metrics, const QString& text, int width, bool figure);
// Whether `text` shows as "###" in a cell `cellWidth` pixels wide of a column of figures.
bool showsTooNarrow(const QFontMetrics& metrics, const QString& text, int cellWidth, bool figure);
// The tip of a figure shown as "###" in the column headed `title`.
QString tooNarrowTip(const QString& figure, const QString& title);

} // namespace ui::celltext
