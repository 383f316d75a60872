#pragma once

#include "app/session/SessionSwitch.h"

#include <QPointer>
#include <QString>

class mdiMain;

// The start-up routine of the program and the state it keeps between runs of it: the first
// start and every change of operator go through Main(); what the windows ask of the session
// is in SessionSwitch.
namespace mdlMain {

enum class LoginMode { FirstStart = 0, Running = 1, ChangeOperator = 2 };

// Shows the log-in window and, after a successful log-in, the main frame and, when due, the
// stock alert. Returns false when the program should end (the first log-in was cancelled, or
// another instance runs).
bool Main(bool offerNewAccountSet = true);
LoginMode loginMode();
mdiMain* mainFrame();
void pumpEvents(int count);

} // namespace mdlMain
