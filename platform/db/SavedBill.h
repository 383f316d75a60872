#pragma once

#include <QDate>
#include <QString>

namespace db {

// A bill save (or other work on a bill: a payment's 审核, say) the program reported done to its clerk, as this computer remembers it: the write
// key stored with it (WriteKeys), what the clerk knows the bill by, and where in the server's
// history its commit stands (the timeline and the log position after it).
struct SavedBill {
    QString key;
    QString kindName;
    QString number;
    QDate date;
    qint64 billId = 0;
    int timeline = 0;
    qint64 position = 0;
    // A change of a stored bill, not a new bill: lost, it leaves the bill as it was before.
    bool changed = false;
    // Work on a stored bill other than its save ("审核", "反审核", "删除"); empty for a save.
    QString work = {};
};

} // namespace db
