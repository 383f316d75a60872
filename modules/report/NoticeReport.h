#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"

namespace db { class Connection; }

// 存货存量比较表: each goods item's stock (per batch when asked) against its minimum and
// maximum, with the excess over the maximum and the shortfall under the minimum.
namespace notice {

// One layout for every query, so rows always line up with the headers: 批次 is shown only by
// batch.
enum Column { Blank, Code, Name, Model, Batch, MinQty, MaxQty, Qty, Excess, Shortfall, Unit, ColumnCount };

struct Query {
    CodeRange codes;
    bool byBatch = false;
    // Which items to list; all three for the dialog's plain query.
    bool shortItems = true;
    bool overItems = true;
    bool normalItems = true;
    // The filter bar totals 超出 and 缺少 as well; the dialog's queries total the stock only.
    bool totalExcessAndShortfall = false;
    int quantityDecimals = 0;
};

// An item without a minimum or a maximum has no limit on that side: it is never short or over
// there, and its limit cell is empty. Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

} // namespace notice
