#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/ReportRows.h"
#include "modules/report/detail/MovementDetail.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace db { class Connection; }

// 收发存日报表 and 收发存时间段报表: per goods item, or per warehouse and goods item, the
// stock before a range, its receipts and issues, and the stock after it, in quantities.
namespace inoutbalance {

// The grid's columns; 仓库名称 is there only per warehouse, the later columns move up without it,
// and so is the hidden key of the row's warehouse, its id, the last column.
enum Field { Key, Date, Stock, Code, Name, Model, Opening, Receipts, Issues, Closing, Unit, MinQty, MaxQty, StockKey };
int columnOf(Field field, bool byWarehouse);
int columnCount(bool byWarehouse);

struct Query {
    QDate begin;               // both inclusive; the daily report's range is its day
    QDate end;
    CodeRange goods;
    CodeRange warehouses;
    bool byWarehouse = false;
    bool includeTransfers = false;
    bool includeCounts = false;
    bool convertUnits = false;   // into each item's default unit, as the daily report counts
    int quantityDecimals = 0;
};

// Receipt and issue kinds of the range: the kinds that move the current stock, the stock count
// among the receipts only when asked for (a count line carries its own sign, a loss is a
// negative receipt).
QList<int> receiptKinds(bool includeCounts);
QList<int> issueKinds();

// One group: the figures are rounded to the quantity decimals, the closing is the opening plus
// the receipts less the issues as shown.
struct Balance {
    qint64 stockId = 0;   // 0: no warehouse, and every row when not per warehouse
    QString stockName;
    QString itemNumber;
    QString itemName;
    QString model;
    QString unitName;
    QVariant minQty;   // invalid: no limit
    QVariant maxQty;
    double opening = 0;
    double receipts = 0;
    double issues = 0;
    double closing = 0;
    bool locked = false;
};

// The opening is the current stock's rule applied before the range, stock counts included;
// with transfers, a transfer enters the receiving warehouse and leaves the sending one, before
// the range in the openings, within it as a receipt and an issue. Ordered by warehouse and
// item code. Throws db::DbError.
QList<Balance> balances(db::Connection& connection, const Query& query);

// The lines behind a row of `query`'s run, for the movement detail: its dates, its receipt
// and issue kinds, with transfers a transfer as both a receipt and an issue, and the
// warehouses of the run's range. Per warehouse, `stockKey` (the row's StockKey cell) keeps
// them to the row's warehouse.
movementdetail::Query drillLines(const Query& query, const QString& stockKey = {});

struct RowOptions {
    QString dateText;        // column 日期 of each row
    bool hideIdle = false;   // rows without receipts and issues
    bool hideZero = false;   // rows whose closing is zero
};

// The grid rows of `list` with the 合计 row of the rows shown; zero figures show empty.
ReportRows rows(const QList<Balance>& list, bool byWarehouse, const RowOptions& options);

} // namespace inoutbalance
