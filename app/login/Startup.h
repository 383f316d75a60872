#pragma once

#include <QPointer>
#include <QString>

class mdiMain;

// The start-up routine of the program and the state it keeps between runs of it: the first
// start and every change of operator go through Main().
namespace mdlMain {

enum class LoginMode { FirstStart = 0, Running = 1, ChangeOperator = 2 };

// Shows the log-in window and, after a successful log-in, the main frame and, when due, the
// stock alert. Returns false when the program should end (the first log-in was cancelled, or
// another instance runs).
bool Main(bool offerNewAccountSet = true);
// Whether the session may go on working in its account set: on a server whose connection was
// lost its claim is taken again. Otherwise tells why; when the claim is lost for good, offers
// the log-in again. Before a command (`beforeCommand`) whether the set was replaced meanwhile
// is asked in the command's first exchange with the set, which is refused where it was.
bool sessionStands(bool beforeCommand = false);
// Lets go of the session's claim on its account set: the session is over.
void endSession();
// Re-runs Main() for a change of operator; the running session stays if it is cancelled.
void changeOperator(bool offerNewAccountSet);
// The next log-in window proposes this account-set file (a restore's target).
void proposeAccountSet(const QString& path);
LoginMode loginMode();
mdiMain* mainFrame();
void pumpEvents(int count);

} // namespace mdlMain
