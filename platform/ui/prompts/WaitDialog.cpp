/*
 * Runs work on a background thread while this thread waits in an event loop, in two stages: first
 * without a dialog, then, if the work outlasts the delay, with one. The dialog never ends the
 * wait; it only passes on the wish to cancel, and the wait ends when the worker reports it has
 * finished.
 */
#include "platform/ui/prompts/WaitDialog.h"

#include "platform/ui/prompts/BackgroundWork.h"
#include "platform/ui/widgets/ProgressBar.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int kAskAgainMs = 500;

} // namespace

WaitDialog::WaitDialog(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_text(new QLabel(text)),
      m_cancel(new QPushButton(QStringLiteral("取消")))
{
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(parent ? parent->window()->windowTitle() : QString());
    setWindowModality(Qt::WindowModal);
    m_text->setWordWrap(true);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &WaitDialog::reject);
    auto* busy = new ProgressBar;
    busy->setBusy(true);
    busy->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(busy);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

// QDialog::reject is not called, so the dialog stays open. The disabled button doubles as the mark
// that cancelling was already asked, so a second Esc does nothing.
void WaitDialog::reject()
{
    if (!m_cancel->isEnabled())
        return;
    m_cancel->setEnabled(false);
    m_text->setText(QStringLiteral("正在取消，请稍候……"));
    Q_EMIT cancelRequested();
}

void WaitDialog::run(QWidget* parent, const QString& text, const std::function<void()>& work,
                     const std::function<void()>& cancel, int showAfterMs)
{
    QEventLoop loop;
    // Declared after the loop and so destroyed before it: the destructor waits for the work while
    // the loop its signal targets still exists.
    BackgroundWork thread(work);
    connect(&thread, &BackgroundWork::finished, &loop, &QEventLoop::quit);
    WaitDialog dialog(parent, text);
    QTimer askAgain;
    askAgain.setInterval(kAskAgainMs);
    connect(&askAgain, &QTimer::timeout, &dialog, [&cancel] { cancel(); });
    // `cancel` runs on this thread while `work` is still running on the other, so the two must
    // tolerate overlapping.
    connect(&dialog, &WaitDialog::cancelRequested, &dialog, [&] {
        cancel();
        askAgain.start();
    });
    QTimer showing;
    showing.setSingleShot(true);
    connect(&showing, &QTimer::timeout, &loop, &QEventLoop::quit);
    thread.start();
    showing.start(showAfterMs);
    // Until the dialog shows, input waits (painting goes on): nothing starts the work twice.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    showing.stop();
    // Either the work or the timer ended the first loop. With a 400 ms delay, 300 ms of work skips
    // this branch and 2 s of work enters it. If the work is unfinished here, its finished signal
    // is still to come and will end the second loop.
    if (!thread.isFinished()) {
        dialog.show();
        loop.exec();
    }
    // An exception thrown by the work surfaces here, on the caller's thread.
    thread.wait();
}

} // namespace ui
