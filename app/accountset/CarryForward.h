#pragma once

#include <QString>

namespace db { class Connection; }

// The year-end carry-forward of an account set: after a full copy has been kept, every bill
// dated before the current period and every balance row of an earlier period goes; the opening
// rows that the close of the period before wrote, and the first-in-first-out layers it kept,
// carry the stock on.
namespace CarryForward {

struct Periods {
    int startYear = 0;
    int startMonth = 0;
    int year = 0;    // the current period
    int month = 0;
};

// Why the set cannot be carried forward now; empty when it can.
QString refusal(db::Connection& connection, const Periods& periods);
// Deletes the older bills, their lines and the older balance rows in one transaction, and
// only when every item's stock is the same afterwards; else returns the refusal and leaves
// the set as it was. Throws db::DbError (rolled back) on a failing statement.
QString trim(db::Connection& connection, const Periods& periods);

} // namespace CarryForward
