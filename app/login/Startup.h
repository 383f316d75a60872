#pragma once

#include "app/session/SessionSwitch.h"

#include <QPointer>
#include <QString>
#include <QStringList>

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
// The account set named after the program on its command line (a set opened from the file
// manager, say), proposed to the first log-in window: a file by its full path, as the working
// folder it was named from is not the program's for long.
void proposeFromCommandLine(const QStringList& arguments);
LoginMode loginMode();
mdiMain* mainFrame();
void pumpEvents(int count);

} // namespace mdlMain
