#pragma once

#include "billframe/store/StoredBill.h"

#include <optional>

namespace db { class Connection; }
class BillLayout;

// Reads a saved bill through its bill-kind view, one row per line in line order.
class BillReader {
public:
    // nullopt when the bill does not exist. The view name must be a view of the account set.
    // Numeric cells show their size only, unless `keepSigns`.
    static std::optional<StoredBill> read(db::Connection& connection, const BillLayout& layout,
                                          const QString& viewName, qint64 billId, bool keepSigns = false);
};
