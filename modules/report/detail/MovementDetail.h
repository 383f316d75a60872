#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"
#include "modules/report/detail/BillFilter.h"

#include <QByteArrayView>
#include <functional>
#include <optional>

namespace db { class Connection; }

// 收发明细表: the lines of the non-cancelled bills of a date range, receipts and issues in their
// own column groups, with a 合计 row of quantities, amounts and average prices. For whoever may
// not see costs, a line's price and amount stay empty where its kind works them out as cost (a
// receipt's typed price shows), and so does a group's total value that takes such a line in. The report's own
// query and every drill-down of the summaries read their lines here.
namespace movementdetail {

enum Column {
    BillId, Date, BillNo, BillName, Code, Name, Model, Memo,
    InUnit, InQty, InPrice, InAmount, OutUnit, OutQty, OutPrice, OutAmount, ColumnCount
};

// The warehouses whose stock a drill-down's row stands for: the one with `id` (0: no
// warehouse), those whose codes lie in `range`, or both conditions together.
struct Warehouses {
    std::optional<qint64> id;
    CodeRange range;
};

struct Query {
    QString beginDate;   // ISO dates, both inclusive
    QString endDate;
    CodeRange codes;
    QString exactCode;   // a drill-down: this goods code only (never the codes that begin with it)
    std::optional<QList<int>> kinds;   // the bill kinds to list; every kind when not given
    BillFilter bills;
    // Only the lines that moved these warehouses' stock: a transfer's receipt belongs to the
    // receiving warehouse, its issue and every other line to the bill's warehouse.
    std::optional<Warehouses> warehouses;
    int priceDecimals = 2;
    // The kinds whose lines fill the 入库 group and those that fill the 出库 group. A kind in
    // neither (initial data, a transfer) shows only the bill and goods columns; a kind in both
    // gives two rows, the receipt first, for the reports that show a transfer as received and
    // issued. A report that counts stock counts as issues moves 5 across.
    QList<int> receiptKinds{1, 2, 5, 6, 7};
    QList<int> issueKinds{3, 4, 8};
};

// Hands each row over as it is read, so that a year of lines is never held twice: data rows
// in three parts, each UTF-8 cells joined by tabs (the bill's columns, from BillId; the goods';
// the line's own, from Memo), then, when there was a data row, the 合计 row. A bill's lines come
// one after another. Throws db::DbError.
struct RowSink {
    std::function<void(QByteArrayView bill, QByteArrayView goods, QByteArrayView line)> dataRow;
    std::function<void(const QStringList&)> totalRow;
};
void read(db::Connection& connection, const Query& query, const RowSink& sink);

// The same rows gathered, for a small result. Throws db::DbError.
ReportRows read(db::Connection& connection, const Query& query);

} // namespace movementdetail
