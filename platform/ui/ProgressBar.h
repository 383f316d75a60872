#pragma once

#include <QProgressBar>

namespace ui {

// A progress bar that also reports its values to the prompt service.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setMaximumValue(int maximum);
    void setCurrentValue(int value);
    void advance(int step = 1);
    void setBusy(bool busy);        // an indeterminate bar while the length is unknown

private:
    int m_maximum = 100;
};

} // namespace ui
