#pragma once

#include <QString>

class QFontMetrics;

// The text a grid cell paints in its width. Text too wide is cut with "…", but a figure is
// never cut inside: one too wide shows as "###", and its tip gives it whole and names the
// column to widen.
namespace ui::celltext {

inline const QString kTooNarrow = QStringLiteral("###");
// The room a cell leaves on either side of its text, in pixels.
constexpr int kTextMargin = 3;

// Whether `text` is a figure: digits with a sign, grouping commas, a point, a currency sign
// or a per cent sign.
bool isFigure(const QString& text);
QString fitted(const QFontMetrics& metrics, const QString& text, int width);
// Whether `text` shows as "###" in a cell `cellWidth` pixels wide.
bool showsTooNarrow(const QFontMetrics& metrics, const QString& text, int cellWidth);
// The tip of a figure shown as "###" in the column headed `title`.
QString tooNarrowTip(const QString& figure, const QString& title);

} // namespace ui::celltext
