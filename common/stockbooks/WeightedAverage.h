#pragma once

#include <QDate>

namespace db { class Connection; }

// Weighted-average issue costing: every outbound line of a date range is priced at its item's
// average cost, the stock on hand at the start of the range plus what came in up to its end
// (receipts and stock-count lines) divided by the same quantities.
namespace WeightedAverage {

// In one transaction: prices the outbound lines dated from `from` (invalid: from the first
// bill) to `to`, rebuilds the current stock, drops the items whose quantity rounds to 0 at
// `qtyDecimals`, and records `to` as the last costing date. Throws db::DbError after a rollback.
void run(db::Connection& connection, QDate from, QDate to, int qtyDecimals);

} // namespace WeightedAverage
