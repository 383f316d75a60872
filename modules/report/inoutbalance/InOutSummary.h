#pragma once

#include "modules/report/CodeRange.h"
#include "modules/report/detail/MovementDetail.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

// 收发存汇总表: per goods item the opening, receipts, issues and closing of a date range in
// quantity, unit price and amount, with a subtotal row under every goods category and a 合计 row.
namespace inoutsummary {

enum Column {
    Level, Period, Code, Name, Model, StockCode, StockName, Unit,
    Qty1, Price1, Amount1, Qty2, Price2, Amount2, Qty3, Price3, Amount3, Qty4, Price4, Amount4,
    MinQty, MaxQty, Dates, ItemKey, StockKey, ColumnCount
};

// The 单据状态 codes: which bills of the range count (the opening counts every bill).
enum Status { Unchecked = 0, Checked = 1, AllStates = 10 };
// The 显示列表 codes.
enum Display { OnlySubtotals = 0, OnlyDetail = 1, DetailAndSubtotals = 10 };

struct Query {
    QDate begin;   // both inclusive
    QDate end;
    CodeRange goods;
    int status = AllStates;
    int display = DetailAndSubtotals;
    bool hideIdle = false;    // 无发生额不显示
    bool hideZero = false;    // 余额为零不显示
    bool subtotals = true;    // 分级汇总
    int quantityDecimals = 0;
    // Where the set keeps all its kinds: the code of the warehouse whose stock is shown, empty
    // for the company's.
    QString warehouse;
};

enum class RowKind { Item, Subtotal, Total };

struct Row {
    QStringList cells;   // column 0 first
    RowKind kind = RowKind::Item;
    bool hidden = false; // left out by the display mode, still in the grid and the 合计
};

// Takes each row in turn as the grid keeps it: its cells in UTF-8, column 0 first, joined by tabs
// (a tab within a name written as a space).
using RowSink = std::function<void(QByteArray&& cells, RowKind kind, bool hidden)>;

// Receipts are purchase receipts and stock counts (a count line with its own sign), issues the
// requisitions; the opening counts the balance rows the opening rule counts and every bill
// before the range. An item is listed unless all its quantities and amounts are zero; a
// category's subtotal covers every listed item below it, whatever the options hide, and the
// 合计 covers the item rows the options keep. Rows come in code order at every level of the
// goods tree, each category's subtotal after its last row; 级次 is the row's depth in the tree.
// For a warehouse, the quantities are those its bills move (a bill naming none moving the
// default warehouse's, a transfer's coming in as a receipt and going out as an issue, at its
// booked amount); its opening is valued at the company's unit cost at the start, since values
// are the company's.
// Throws db::DbError.
QList<Row> read(db::Connection& connection, const Query& query);
// The same rows handed to `sink`, with `alongside` read in the exchange of the goods'
// categories; their answers, in order, in `answers`.
void read(db::Connection& connection, const Query& query, const QList<db::Connection::Statement>& alongside,
          QList<db::Recordset>& answers, const RowSink& sink);

// The lines behind an item row of `query`'s run, for the movement detail: its dates, kinds and
// check state.
movementdetail::Query drillLines(const Query& query);

} // namespace inoutsummary
