#pragma once

#include "modules/report/ReportGrid.h"
#include "modules/report/ReportRows.h"
#include "modules/report/detail/BillFilter.h"

namespace db { class Connection; }

// The sales summaries' drill-down: the sales lines of one item in the movement-detail layout
// with the batch after the model and the warehouse after the memo.
namespace saleslines {

enum Column {
    BillId, Date, BillNo, BillName, Code, Name, Model, Batch, Memo, Stock,
    InUnit, InQty, InPrice, InAmount, OutUnit, OutQty, OutPrice, OutAmount, ColumnCount
};

struct Query {
    QString beginDate;   // ISO dates, both inclusive
    QString endDate;
    QString code;        // exactly this item
    int priceDecimals = 2;
    BillFilter bills;
    bool withCost = true;   // false: the lines' cost (出库 单价 and 金额) stays empty
};

// Lines of non-cancelled sales bills (kind 4) that pass `bills`, by date, bill and batch, with
// a 合计 row when there are lines. Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

QList<reportgrid::Column> columns(const QString& goodsWord, int quantityDecimals, int priceDecimals);

} // namespace saleslines
