#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"
#include "modules/report/detail/BillFilter.h"

#include <QList>

namespace db { class Connection; }

// The purchase, issue and sales summaries: quantity, amount and, for sales, the sales amount
// of the lines of non-cancelled bills of a date range, summed per item and partner (supplier,
// department or customer), with unit prices, gross profit and a 合计 row. A kind whose bills
// name no such partner counts with the lines that have none.
namespace summary {

enum class Kind { SupplierPurchase, Inbound, Outbound, CustomerSales, ProductSales };

// What a grid column holds. Column 0 is always the key: the item code on data rows, empty on
// subtotal and 合计 rows, so drill-downs know which rows stand for one item; the last column,
// hidden, holds the code of the row's partner.
enum class Role { Key, Partner, Code, Name, Model, Unit, Qty, Price, Amount, SalesPrice, SalesAmount, Profit, PartnerKey };

struct Query {
    Kind kind = Kind::SupplierPurchase;
    QString beginDate;   // ISO dates, both inclusive
    QString endDate;
    CodeRange items;
    CodeRange partners;
    bool checkedOnly = false;
    bool byPartner = true;   // the inbound and product sales summaries may sum per item only
    int priceDecimals = 2;
    bool allKinds = false;   // the set keeps all its bill kinds: every receipt or issue is read
    // The operator sees costs; otherwise an issue's or a sale's cost columns (单价, 金额 and
    // 毛利润) stay empty.
    bool withCost = true;
};

QList<Role> roles(Kind kind);
// Grouped by partner with a subtotal row after each partner, lines without a partner being
// a group of their own; otherwise ordered by item with an item's texts on its first row only.
bool hasSubtotals(Kind kind);

// The bill kinds a summary reads.
QList<int> billKinds(const Query& query);
// The bills behind a data row of `query`'s run: its check state, its partner range and, when
// the rows are per partner, the row's partner.
BillFilter rowBills(const Query& query, const QString& partnerNumber);

// Sums and prices as cell texts; a null amount counts 0, and zeros show as empty cells.
// Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

} // namespace summary
