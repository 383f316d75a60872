#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace ui {

// Enter in a watched box moves the focus on as Tab does; in the last box it presses the
// window's confirming button, so that a window is filled and confirmed from the keyboard.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    // Watches each widget, in the order the operator fills them; the filter lives as long as
    // `owner`. Without `confirm`, Enter in the last box moves on as well.
    static void install(QObject* owner, const QList<QWidget*>& widgets, QAbstractButton* confirm = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    QList<QWidget*> m_widgets;
    QAbstractButton* m_confirm = nullptr;
};

} // namespace ui
