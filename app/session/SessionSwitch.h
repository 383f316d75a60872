#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace db {
class AccountSetLock;
}

// What the windows ask of the program's running session: whether it may go on, and a new
// log-in in its place. The start-up (login/Startup) gives it its claim on the account set and
// the way to log in again.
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


// For the start-up: keeps the claim of a log-in on its account set as the session's, until the
// next log-in or endSession(), and returns it.
db::AccountSetLock* holdClaim(std::unique_ptr<db::AccountSetLock> claim);
// Lets go of the session's claim on its account set: the session is over.
void endSession();
// For the start-up: how a change of operator logs in again, with whether a new account set may
// be made.
void setLogInAgain(std::function<void(bool offerNewAccountSet)> logIn);
// For the log-in window: the account set proposeAccountSet() named, once; empty when none was.
QString takeProposedAccountSet();

} // namespace mdlMain
