#pragma once

#include <QLabel>

namespace ui {

struct TipStyle;

// The hint tip of grid cells, in the colours and font the window chose. A long text wraps at
// a readable width, and the tip stays on the screen.
class TipLabel : public QLabel {
    Q_OBJECT
public:
    explicit TipLabel(QWidget* owner);
    void setStyle(const TipStyle& style);
    void fitText(const QString& text);   // the size the text is shown at
    void showAt(const QPoint& globalPos, const QString& text);
};

} // namespace ui
