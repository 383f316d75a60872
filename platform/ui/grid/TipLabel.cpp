#include "platform/ui/grid/TipLabel.h"

#include "platform/ui/grid/SpreadGrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace ui {

namespace {

constexpr int kReadableChars = 30;

} // namespace

TipLabel::TipLabel(QWidget* owner) : QLabel(owner, Qt::ToolTip)
{
    setMargin(3);
    setWordWrap(false);
    setStyle(TipStyle{});
}

void TipLabel::setStyle(const TipStyle& style)
{
    if (style.font != QFont())
        setFont(style.font);
    const QColor text = style.text.isValid() ? style.text : QColor(Qt::black);
    const QColor back = style.background.isValid() ? style.background : QColor(255, 255, 225);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; }")
                      .arg(text.name(), back.name()));
}

// A long reason wraps at some thirty characters, as a paragraph is read.
void TipLabel::fitText(const QString& text)
{
    ensurePolished();   // the style's border counts in the size
    setText(text);
    setWordWrap(false);
    adjustSize();
    const int readable = std::min(fontMetrics().horizontalAdvance(QChar(0x4E00)) * kReadableChars,
                                  screen()->availableGeometry().width());
    if (width() > readable) {
        setWordWrap(true);
        resize(readable, heightForWidth(readable));
    }
}

// The tip lies wholly on the screen under the point: moved left or above it where there is no
// room right or below.
void TipLabel::showAt(const QPoint& globalPos, const QString& text)
{
    const QScreen* under = QGuiApplication::screenAt(globalPos);
    const QRect room = (under ? under : screen())->availableGeometry();
    fitText(text);
    QPoint at = globalPos;
    if (at.x() + width() > room.right())
        at.setX(std::max(room.left(), room.right() - width()));
    if (at.y() + height() > room.bottom())
        at.setY(std::max(room.top(), globalPos.y() - height() - 20));
    at.setY(std::max(room.top(), at.y()));
    move(at);
    show();
    // Shown, the tip's frame, where the window system draws one, counts as well.
    const QRect frame = frameGeometry();
    move(at - QPoint(std::max(0, frame.right() - room.right()), std::max(0, frame.bottom() - room.bottom())));
}

} // namespace ui
