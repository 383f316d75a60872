#pragma once

#include "billframe/store/BillData.h"

#include <QList>
#include <QStringList>

namespace db { class Connection; }
class BillLayout;

// Lines of purchase inbound bills as the outbound layout takes them, for the push-down.
namespace inboundlines {

struct LineId {
    qint64 billId = 0;
    int entryId = 0;
};

// The comma lists a journal hands back, paired position by position. Throws db::DbError when
// they do not pair up or hold something that is not a number.
QList<LineId> pair(const QString& billIds, const QString& entryIds);

// What the push-down fills the bill with, and what it leaves out: lines are chosen from
// checked bills that are not cancelled, and a bill may have changed since.
struct Pushed {
    BillData data;
    QStringList leftOut;     // bill numbers, each with why: unchecked or cancelled meanwhile
    int vanishedLines = 0;   // chosen lines no longer stored: their bill was deleted meanwhile

    // The operator's note on what was left out; empty when nothing was.
    QString notice() const;
};

// The chosen lines read from vGIn as they are now, in bill and line order, in the columns of
// `target`; lines of bills no longer checked, or cancelled, are left out. Head fields the view
// lacks stay null strings, so that the editor keeps what it holds; numbers of the quantity,
// price and amount roles arrive without their sign, rates times 100.
Pushed read(db::Connection& connection, const BillLayout& target, const QList<LineId>& lines);

} // namespace inboundlines
