#pragma once

#include <QDate>
#include <QString>

namespace db { class Connection; }

// What the month close, its reopening and the carry-forward do to money owed: the balances are
// always worked out from the bills and payments, and the close keeps each party's balance as the
// closing row of the month and the opening row of the next, as the stock's balances are kept.
namespace owed::OwedPeriods {

// Why `year`/`month` may not be closed: a 收款单 or 付款单 dated in it or before it is unchecked;
// "" where none is, or while the set does not keep all its kinds.
QString closeRefusal(db::Connection& c, int year, int month);
// Writes the closing rows of `year`/`month` and the opening rows of the month after, per party
// with a balance, in the caller's transaction. Nothing while the set does not keep all its kinds.
void carry(db::Connection& c, int year, int month);
// Removes the opening rows of `year`/`month` and the closing rows of the month before.
void uncarry(db::Connection& c, int year, int month);
// For a carry-forward that drops everything dated before `start`: makes each party's opening
// balance its balance on the day before, points the 核销 rows of kept payments that set against
// a dropped bill at the opening balance, drops the payments dated before `start` and the
// period rows before it. In the caller's transaction, before the bills are dropped.
void trimBefore(db::Connection& c, const QDate& start);

} // namespace owed::OwedPeriods
