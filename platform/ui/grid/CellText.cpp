/*
 * Picks what a cell paints when its text is wider than the room, and words the tip for a figure
 * that is not shown.
 */
#include "platform/ui/grid/CellText.h"

#include <QFontMetrics>

namespace ui::celltext {

QString fitted(const QFontMetrics& metrics, const QString& text, int width, bool figure)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return figure ? kTooNarrow : metrics.elidedText(text, Qt::ElideRight, width);
}

bool showsTooNarrow(const QFontMetrics& metrics, const QString& text, int cellWidth, bool figure)
{
    // The margin comes off both sides: a 50 pixel cell leaves 44 for the figure.
    return figure && !text.isEmpty() && fitted(metrics, text, cellWidth - 2 * kTextMargin, true) == kTooNarrow;
}

QString tooNarrowTip(const QString& figure, const QString& title)
{
    const QString column = title.trimmed().isEmpty() ? QStringLiteral("这一列") : QStringLiteral("“%1”列").arg(title.trimmed());
    return QStringLiteral("%1\n%2太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。").arg(figure.trimmed(), column);
}

} // namespace ui::celltext
