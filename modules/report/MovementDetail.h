#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"

#include <optional>

namespace db { class Connection; }

// 收发明细表: every line of the non-cancelled bills of a date range, receipts and issues in
// their own column groups, with a 合计 row of quantities, amounts and average prices.
namespace movementdetail {

enum Column {
    BillId, Date, BillNo, BillName, Code, Name, Model, Memo,
    InUnit, InQty, InPrice, InAmount, OutUnit, OutQty, OutPrice, OutAmount, ColumnCount
};

// Receipt kinds fill the 入库 group, issue kinds the 出库 group; other kinds (initial data,
// transfers) neither.
bool isReceiptKind(int kind);
bool isIssueKind(int kind);

struct Query {
    QString beginDate;   // ISO dates, both inclusive
    QString endDate;
    CodeRange codes;
    QString exactCode;   // a drill-down: this item only
    std::optional<QList<int>> kinds;   // the bill kinds to list; every kind when not given
    bool checkedOnly = false;
    int priceDecimals = 2;
};

// Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

} // namespace movementdetail
