#pragma once

#include "billframe/store/BillData.h"

#include <QList>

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

// The chosen lines read from vGIn in bill and line order, in the columns of `target`. Head
// fields the view lacks stay null strings, so that the editor keeps what it holds; numbers
// of the quantity, price and amount roles arrive without their sign, rates times 100.
BillData read(db::Connection& connection, const BillLayout& target, const QList<LineId>& lines);

} // namespace inboundlines
