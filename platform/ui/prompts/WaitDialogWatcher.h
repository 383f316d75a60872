#pragma once

#include "platform/db/WatchedWait.h"

#include <QElapsedTimer>
#include <QPointer>

namespace ui {

class WaitDialog;

// Shows the window thread's waits for a server: after about a second a WaitDialog says the
// program waits for the server and offers 取消, which stops the wait. Until then input waits
// and the windows keep their last picture; from then on they are painted and answer the dialog
// only, so no other work starts on a connection that is waiting.
class WaitDialogWatcher : public db::WatchedWait::Watcher {
public:
    // From now on the waits of the thread the application runs on are shown.
    static void watchTheWindowThread();

    WaitDialogWatcher();
    ~WaitDialogWatcher() override;
    bool stillWanted() override;

private:
    QElapsedTimer m_waited;
    QPointer<WaitDialog> m_dialog;
    bool m_stopAsked = false;
};

} // namespace ui
