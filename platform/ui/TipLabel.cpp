/*
 * Shows a text in a tooltip window, with black on pale yellow standing in for colours the style
 * leaves unset.
 */
#include "platform/ui/TipLabel.h"

#include "platform/ui/SpreadGrid.h"

namespace ui {

TipLabel::TipLabel(QWidget* owner) : QLabel(owner, Qt::ToolTip)
{
    setMargin(3);
    setWordWrap(false);
    setStyle(TipStyle{});
}

void TipLabel::setStyle(const TipStyle& style)
{
    // A default font counts as none chosen, so the label keeps its present one.
    if (style.font != QFont())
        setFont(style.font);
    const QColor text = style.text.isValid() ? style.text : QColor(Qt::black);
    const QColor back = style.background.isValid() ? style.background : QColor(255, 255, 225);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; }")
                      .arg(text.name(), back.name()));
}

void TipLabel::showAt(const QPoint& globalPos, const QString& text)
{
    setText(text);
    adjustSize();
    move(globalPos);
    show();
}

} // namespace ui
