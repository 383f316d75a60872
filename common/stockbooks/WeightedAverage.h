#pragma once

#include "common/Session.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

// Weighted-average issue costing: every outbound line of a date range is priced at its item's
// average cost, the stock on hand at the start of the range plus what came in up to its end
// (receipts and stock-count lines) divided by the same quantities. The kinds are those the set
// keeps (CostingKinds); transfers carry no value.
namespace WeightedAverage {

// An item issued in the range that cannot be priced: its opening plus receipts come to no more
// than zero units, or their value to less than nothing.
struct Unpriced {
    qint64 id = 0;
    QString number;
    QString name;
    double qty = 0;
    double amount = 0;
    // With units but a value below zero: the line that pulls the average down most (the lowest
    // value a unit); no bill number when it is an initial balance.
    QString billNo;
    QDate billDate;

    bool hasStock() const { return qty > 0; }
};

struct Result {
    QString refusal;   // not empty: nothing was done, as it says
    int pricedItems = 0;
    int pricedLines = 0;
    QList<Unpriced> unpriced;
};

// In one transaction: prices the outbound lines dated from `from` (invalid: from the first
// bill) to `to`, rebuilds the current stock, drops the items whose quantity rounds to 0 at
// `qtyDecimals`, and records `to` as the last costing date. The lines of the unpriced items
// keep their prices; no line is priced below zero. What a refused first-in-first-out run left
// unpriced in the range (FifoRestart) counts as priced for every other item. With a default warehouse the set keeps all its
// kinds: they are costed, the quantities per warehouse rebuilt too, and a range that starts in a
// closed period is refused. Throws db::DbError after a rollback.
Result run(db::Connection& connection, QDate from, QDate to, int qtyDecimals, qint64 defaultStock = session().gDefaultStockId);

} // namespace WeightedAverage
