#pragma once

#include <QDate>
#include <QList>
#include <QStringList>

namespace db { class Connection; }

// 库存台账: one goods item at a time, its balance at the start date, every line of the range
// that moved it with the balance after it, and the range's totals. Plain queries only, so
// ledgers built at the same time on several connections never disturb one another.
namespace stockledger {

enum Column {
    BillId, Period, ItemId, YearPeriod, Date, VoucherWord, Kind, Summary, BillNo, Unit,
    InQty, InPrice, InAmount, OutQty, OutPrice, OutAmount, BalanceQty, BalancePrice, BalanceAmount, Memo, ColumnCount
};

// The goods items of a code range, in code order. The bounds include both ends and nothing
// beyond them ("01" as the upper bound leaves "0101" out); with `movedOnly`, only the items
// that a bill of the date range moved. Throws db::DbError.
struct ItemQuery {
    QString from;
    QString to;
    bool movedOnly = false;
    QDate begin;
    QDate end;
};
QList<qint64> items(db::Connection& connection, const ItemQuery& query);

struct Item {
    bool found = false;
    QString number;
    QString name;
    QString model;
    QString unit;
};

// The ledger grid's rows of one item: the 期初余额 row, one row per bill line from `begin` to
// `end` (both included) and the 本期合计 row. The opening and the lines follow the current
// stock's rule: the opening is what it counts before the start date, and only the kinds it
// counts are listed, receipts adding to the balance and issues subtracting from it (a
// stock-count line with its own sign). Prices are amount over quantity where both are
// not 0; zero figures are left empty. For whoever may not see costs the balance's value stays
// empty, and so does a line's where its kind works it out as cost (a receipt's typed price
// shows), with a total that takes such a line in. Throws db::DbError.
struct Ledger {
    Item item;
    QList<QStringList> rows;
};
Ledger build(db::Connection& connection, qint64 itemId, const QDate& begin, const QDate& end, int priceDecimals);

} // namespace stockledger
