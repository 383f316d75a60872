#pragma once

#include <QLabel>

namespace ui {

struct TipStyle;

// The hint tip of grid cells, in the colours and font the window chose.
class TipLabel : public QLabel {
    Q_OBJECT
public:
    explicit TipLabel(QWidget* owner);
    void setStyle(const TipStyle& style);
    void showAt(const QPoint& globalPos, const QString& text);
};

} // namespace ui
