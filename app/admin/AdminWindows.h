#pragma once

class frmMain;

// The administration windows as main-window commands: each opens its window modally.
namespace adminwindows {

void changePassword(frmMain& main);
void users(frmMain& main);
void stockInfo(frmMain& main);
void billNumbering(frmMain& main);
void lostNumbers(frmMain& main);
void billPrint(frmMain& main);
void backup(frmMain& main);
// After a successful restore the operator logs in again, the restored file proposed.
void restore(frmMain& main);
void compact(frmMain& main);
// Keeps a full copy of the set, then removes what the opening of the current period carries.
void carryForward(frmMain& main);

} // namespace adminwindows
