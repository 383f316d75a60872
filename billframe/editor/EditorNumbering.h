#pragma once

#include <QDate>
#include <QString>

struct BillModuleState;

namespace billnumbering {

struct NumberingReads;

// The number of a bill on screen (see the connection form in the store), on the session's
// account set with the module's option to reuse freed numbers (never while numbers are
// typed, as the save never takes one then): "" when the account set
// cannot be opened, and "" after showing the error when the number cannot be built.
QString getBillNo(BillModuleState& state, int kind, const QDate& date, int keepSerial, QString& serial);
// The same for a new bill of the module's kind, from what was read for it with other reads.
QString newBillNo(BillModuleState& state, const NumberingReads& reads, const QDate& date, QString& serial);

} // namespace billnumbering
