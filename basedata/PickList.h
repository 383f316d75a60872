#pragma once

#include "platform/db/Connection.h"

#include <QList>

namespace basedata {

struct PickedGood {
    qint64 itemId = 0;
    double qty = 0;
};

// The per-user pick list tblItemInput that the bill editors enter as new lines.
class PickList {
public:
    // Leaves exactly `goods` as the user's rows, in the given order, each with its goods unit,
    // in one transaction: on an error the old rows stay. A server set the program logged in to
    // keeps them as the rows of the operator it knows, whatever `userId` says.
    static void replace(db::Connection& connection, int userId, const QList<PickedGood>& goods);
};

} // namespace basedata
