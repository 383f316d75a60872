#pragma once

class QWidget;
class CommandHost;

// The main window's stock-book commands: current-stock rebuild, period close and reopen, and
// the list of the period's unchecked bills.
namespace StockBookCommands {

// Rebuilds the current stock of the session's account set with a progress display; true when
// committed. A failure has been shown and leaves the old stock in place.
bool updateStock(QWidget* parent);

void adjustTimeStock(CommandHost& main);
void closeStock(CommandHost& main);
void unCloseStock(CommandHost& main);
// Lists the session period's unchecked bills in one window, refilled on every run.
void showUncheckedBills(CommandHost& main);

} // namespace StockBookCommands
