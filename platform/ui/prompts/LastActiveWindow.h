#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace ui {

// The window the operator last worked in. A message asked for while no window of the program
// is active (the window manager gave the keyboard elsewhere for a moment) goes over it, never
// unparented behind a maximised window.
class LastActiveWindow : public QObject {
    Q_OBJECT
public:
    static void follow(QApplication& app);
    // The last window that had the keyboard and is still shown (a message box closed since is
    // passed over for the window it stood over); nullptr when none is.
    static QWidget* window();

private:
    using QObject::QObject;
    void worked(QWidget* window);

    QList<QPointer<QWidget>> m_windows;   // the most recent last
};

} // namespace ui
