#include "platform/ui/grid/CellText.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace ui::celltext {

bool isFigure(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral("^[-+]?¥?[-+]?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return isFigure(text) ? kTooNarrow : metrics.elidedText(text, Qt::ElideRight, width);
}

bool showsTooNarrow(const QFontMetrics& metrics, const QString& text, int cellWidth)
{
    return fitted(metrics, text, cellWidth - 2 * kTextMargin) == kTooNarrow;
}

QString tooNarrowTip(const QString& figure, const QString& title)
{
    const QString column = title.trimmed().isEmpty() ? QStringLiteral("这一列") : QStringLiteral("“%1”列").arg(title.trimmed());
    return QStringLiteral("%1\n%2太窄，数字无法完整显示，已显示为“###”：拖宽该列即可看到。").arg(figure.trimmed(), column);
}

} // namespace ui::celltext
