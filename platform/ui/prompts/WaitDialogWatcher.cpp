#include "platform/ui/prompts/WaitDialogWatcher.h"

#include "platform/ui/prompts/WaitDialog.h"

#include <QApplication>
#include <QThread>

namespace ui {

namespace {

constexpr int kShowAfterMs = 1000;
// Events are handled between two looks at the server's socket, for at most this long.
constexpr int kEventsMs = 20;

// A wait that starts while another is shown (from an event the shown one let through) is not
// shown again. Read and written on the window thread only.
bool g_showing = false;

} // namespace

void WaitDialogWatcher::watchTheWindowThread()
{
    db::WatchedWait::watchWith([]() -> std::unique_ptr<db::WatchedWait::Watcher> {
        // Only the window thread touches what shows: another thread's wait is nobody's to watch.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())
            || QThread::currentThread() != QCoreApplication::instance()->thread() || g_showing)
            return nullptr;
        return std::make_unique<WaitDialogWatcher>();
    });
}

WaitDialogWatcher::WaitDialogWatcher()
{
    g_showing = true;
    m_waited.start();
}

WaitDialogWatcher::~WaitDialogWatcher()
{
    delete m_dialog;
    g_showing = false;
}

bool WaitDialogWatcher::stillWanted()
{
    if (m_waited.elapsed() < kShowAfterMs)
        return true;
    if (!m_dialog) {
        m_dialog = new WaitDialog(QApplication::activeWindow(),
                                  QStringLiteral("正在等待数据库服务器的回答……\n网络或数据库服务器可能很慢，也可能出了故障。\n"
                                                 "可以按“取消”不再等待，这一步就不做了。"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        QObject::connect(m_dialog, &WaitDialog::cancelRequested, m_dialog, [this] { m_stopAsked = true; });
        m_dialog->show();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, kEventsMs);
    return !m_stopAsked;
}

} // namespace ui
