#pragma once

#include <QHash>
#include <QList>
#include <optional>

namespace db { class Connection; }

// The selling prices of a 销售出库单: where a line's price comes from (a customer's own price
// list is CustomerPriceList) and the goods' cost it is held against.
namespace SellingPrices {

constexpr int SaleKind = 4;

struct Offer {
    std::optional<double> price;      // none: the line's price is left to the clerk
    std::optional<double> unitCost;   // the goods' current unit cost; none without stock
};

// In one exchange: the customer's price list entry, else the price of the customer's last sale
// of the goods (as its line keeps it, else its selling amount over its quantity) other than bill
// `billId`, else the goods' 销售单价 when it is not 0; with the goods' current unit cost.
Offer offer(db::Connection& connection, qint64 customerId, qint64 itemId, qint64 billId);

// The current unit cost of each of `itemIds` that has stock.
QHash<qint64, double> unitCosts(db::Connection& connection, const QList<qint64>& itemIds);

} // namespace SellingPrices
