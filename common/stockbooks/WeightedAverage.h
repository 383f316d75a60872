#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

// Weighted-average issue costing: every outbound line of a date range is priced at its item's
// average cost, the stock on hand at the start of the range plus what came in up to its end
// (receipts and stock-count lines) divided by the same quantities.
namespace WeightedAverage {

// An item issued in the range with no stock to average: its opening plus receipts come to no
// more than zero.
struct Unpriced {
    qint64 id = 0;
    QString number;
    QString name;
    double qty = 0;
};

// In one transaction: prices the outbound lines dated from `from` (invalid: from the first
// bill) to `to`, rebuilds the current stock, drops the items whose quantity rounds to 0 at
// `qtyDecimals`, and records `to` as the last costing date. The lines of the items it returns
// keep their prices. Throws db::DbError after a rollback.
QList<Unpriced> run(db::Connection& connection, QDate from, QDate to, int qtyDecimals);

} // namespace WeightedAverage
