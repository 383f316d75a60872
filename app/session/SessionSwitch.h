#pragma once

#include <QString>

// What the windows ask of the program's running session, which the start-up keeps
// (login/Startup): whether it may go on, and a new log-in in its place.
namespace mdlMain {

// Whether the session may go on working in its account set: on a server whose connection was
// lost its claim is taken again. Otherwise tells why; when the claim is lost for good, offers
// the log-in again. Before a command (`beforeCommand`) whether the set was replaced meanwhile
// is asked in the command's first exchange with the set, which is refused where it was.
bool sessionStands(bool beforeCommand = false);
// Re-runs the log-in for a change of operator; the running session stays if it is cancelled.
void changeOperator(bool offerNewAccountSet);
// The next log-in window proposes this account-set file (a restore's target).
void proposeAccountSet(const QString& path);

} // namespace mdlMain
