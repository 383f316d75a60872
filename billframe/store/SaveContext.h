#pragma once

#include "billframe/store/BillRefusal.h"

#include <QString>
#include <functional>
#include <optional>

namespace db { class Connection; }

// Who saves a bill of which kind in which period, with the account set's numbering options.
struct SaveContext {
    int kind = 0;
    qint64 userId = 0;
    int year = 0;
    int period = 0;
    bool typedNumbers = false;   // the number box may be edited; its text is the bill number
    bool reuseFreed = false;     // a new bill first takes the smallest freed running number
    int stockSign = 1;
    QString serial;              // with typed numbers: the running number last proposed
    // Runs after the stock is posted, inside the transaction; a refusal rolls the save back.
    std::function<std::optional<BillRefusal>(db::Connection&, qint64 billId)> check;
};
