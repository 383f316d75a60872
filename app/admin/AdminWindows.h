#pragma once

class CommandHost;

// The administration windows as main-window commands: each opens its window modally.
namespace adminwindows {

void changePassword(CommandHost& main);
void users(CommandHost& main);
void stockInfo(CommandHost& main);
void billNumbering(CommandHost& main);
void lostNumbers(CommandHost& main);
void billPrint(CommandHost& main);
void backup(CommandHost& main);
// After a successful restore the operator logs in again, the restored file proposed.
void restore(CommandHost& main);
void compact(CommandHost& main);
// Keeps a full copy of the set, then removes what the opening of the current period carries.
void carryForward(CommandHost& main);

} // namespace adminwindows
