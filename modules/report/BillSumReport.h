#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"

namespace db { class Connection; }

// 收发单据汇总表: per goods item, the quantities and amounts received and issued by the bills
// of a date range, with average prices and a 合计 row.
namespace billsum {

enum Column { Blank, Code, Name, Model, Unit, InQty, InPrice, InAmount, OutQty, OutPrice, OutAmount, ColumnCount };

struct Query {
    QString beginDate;   // ISO dates, both inclusive
    QString endDate;
    CodeRange codes;
    int quantityDecimals = 0;
    int priceDecimals = 2;
};

// Quantities are rounded (half away from zero) before they are shown and totalled; a price is the
// amount over the quantity shown, an empty amount counting as 0; zeros show as empty cells.
// Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

} // namespace billsum
