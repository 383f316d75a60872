#pragma once

#include <QProgressBar>

class QTimer;

namespace ui {

// A progress bar that also reports its values to the prompt service.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setMaximumValue(int maximum);
    void setCurrentValue(int value);
    void advance(int step = 1);
    // An indeterminate bar while the length is unknown. It moves a few times a second: the
    // style's own animation would repaint at the screen's rate and keep the window's thread busy.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximum = 100;
    int m_pulse = 0;
    QTimer* m_pulseTimer;
};

} // namespace ui
