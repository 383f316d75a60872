#pragma once

#include <QObject>

class QAbstractButton;

namespace ui {

// Enter on a focused button presses it, as Space does. The dialogs' buttons are not default
// buttons (Enter in a box must not press them), and Qt presses only default buttons on Enter.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    static void install(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace ui
