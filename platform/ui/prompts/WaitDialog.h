#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace ui {

// Long work the operator may stop: it runs off the window's thread, the windows go on
// painting, and a dialog says what runs and offers 取消.
class WaitDialog : public QDialog {
    Q_OBJECT
public:
    // Runs `work` on a worker thread and returns once it has ended, rethrowing what it
    // threw. Work that takes more than a moment shows this dialog over `parent`, saying
    // `text`; 取消 (also Esc, or closing the dialog) calls `cancel` on this thread, and again
    // every half second until the work has ended, as a request may fall between two of its steps.
    // The dialog shows once the work has lasted `showAfterMs`: shorter work ends without it flashing up.
    static void run(QWidget* parent, const QString& text, const std::function<void()>& work,
                    const std::function<void()>& cancel, int showAfterMs = 400);

    // The dialog stays until the work has ended: it only asks the work to stop.
    void reject() override;

Q_SIGNALS:
    void cancelRequested();

private:
    friend class WaitDialogWatcher;
    WaitDialog(QWidget* parent, const QString& text);

    QLabel* m_text;
    QPushButton* m_cancel;
};

} // namespace ui
