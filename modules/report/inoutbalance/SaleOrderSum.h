#pragma once

#include "modules/report/CodeRange.h"

#include <QList>
#include <QString>

namespace db { class Connection; }

// The sales-order summary behind the summary dialog's find1: the sales outbound lines per
// customer, with a subtotal per customer. It stands where the account set's procedure
// sp_GS_saleOrderSum stood, whose condition came in as typed SQL text: the condition here is
// made of values, bound into the statement.
namespace saleordersum {

struct Filter {
    CodeRange goods;
    int status = 10;   // 0 unchecked bills, 1 checked bills, 10 both
};

// `level` is the record's depth, as 级次 shows it: a customer's subtotal 1 and its items 2
// below it; per customer only, the customers 1. A subtotal record carries the customer code it
// shows followed by "小计".
struct Record {
    int level = 1;
    bool subtotal = false;
    QString customerNumber;
    QString customerName;
    QString itemNumber;
    QString itemName;
    QString model;
    double qty = 0;
    QString unitName;
    double amountTax = 0;
};

// Not-cancelled sales outbound lines (kind 4). With `byItem` one detail record per customer
// and item and a subtotal after each customer; without it one record per customer.
// Ordered by customer and item code. Throws db::DbError.
QList<Record> sp_GS_saleOrderSum(db::Connection& connection, const Filter& filter, bool byItem);

} // namespace saleordersum
