#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

class frmMainBill;
namespace db { class Connection; }
namespace rk { class Report; }

// 打印盘点表 and 加入仓库全部货品 of the 盘点单, with all kinds kept: the goods a warehouse (or
// the company) holds by its books at a date, printed with an empty column to write the count
// in, or put into the count as lines whose count starts at the book quantity.
namespace CountSheet {

struct Row {
    qint64 itemId = 0;
    QString number;
    QString name;
    QString model;
    QString unit;
    double book = 0;
};

// The goods with a book quantity other than 0 at the end of `date`, by code: in `warehouse`, or
// in the company (every warehouse together) for 0. `exceptBill` is left out of the books.
QList<Row> rows(db::Connection& connection, qint64 warehouse, qint64 defaultStock, const QDate& date, qint64 exceptBill = 0);
// The sheet of `rows`, ready to preview, print or export.
std::unique_ptr<rk::Report> report(const QList<Row>& rows, const QString& warehouseName, const QDate& date);

// The editor commands: the sheet of the head's warehouse (none named: the company) at the
// bill's date; the goods of the counted warehouse not on the bill yet, after asking.
void print(frmMainBill& editor);
void addAll(frmMainBill& editor);

} // namespace CountSheet
