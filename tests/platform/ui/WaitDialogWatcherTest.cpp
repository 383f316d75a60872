// The window thread's waits for a server show a dialog that lets the operator stop them; the
// waits of the program's other threads (a lookup list, a report in the background) go on beside
// it, unwatched: the window's 取消 is not theirs, and they never reach into the window's dialog.
#include "platform/db/WatchedWait.h"
#include "platform/ui/prompts/WaitDialogWatcher.h"
#include "ShownWindow.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A socket that never has anything to read while it lives: a server that says nothing.
class SilentPeer {
public:
    SilentPeer() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends), 0); }
    ~SilentPeer()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    int socket() const { return m_ends[0]; }

private:
    int m_ends[2] = {-1, -1};
};

// Presses the wait dialog's 取消 as soon as it shows.
void cancelTheWaitWhenShown(QObject* owner)
{
    auto* tick = new QTimer(owner);
    QObject::connect(tick, &QTimer::timeout, owner, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog && dialog->objectName() == QStringLiteral("WaitDialog"))
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isEnabled())
                    button->click();
    });
    tick->start(50);
}

TEST(WaitDialogWatcherTest, anotherThreadsWaitBesideTheWindowsShownWaitIsNeitherWatchedNorStopped)
{
    ShownWindow window;
    ASSERT_TRUE(window.showActive());
    ui::WaitDialogWatcher::watchTheWindowThread();
    cancelTheWaitWhenShown(&window);
    const SilentPeer windowsServer;
    const SilentPeer othersServer;

    // The other thread's wait begins once the window's wait watches, and lasts until after its
    // dialog has shown and been stopped.
    db::WatchedWait::End othersEnd = db::WatchedWait::End::Ready;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db::WatchedWait wait;
        othersEnd = wait.forSocket(othersServer.socket(), POLLIN, 2500);
    });
    db::WatchedWait windowsWait;
    const db::WatchedWait::End windowsEnd = windowsWait.forSocket(windowsServer.socket(), POLLIN, 5000);
    other.join();
    db::WatchedWait::watchWith({});

    EXPECT_EQ(windowsEnd, db::WatchedWait::End::Stopped);
    EXPECT_EQ(othersEnd, db::WatchedWait::End::TimeUp);
}

} // namespace
