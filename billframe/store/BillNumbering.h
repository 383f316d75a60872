#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace db { class Connection; }

// Bill numbers: the kind's pattern from tblMaxBillNo with its tokens 年, 月, 日 and 序号
// replaced by the bill date and the running number.
namespace billnumbering {

struct NumberingRow {
    QString pattern;
    qint64 lastNumber = 0;
    int width = 0;
    int yearDigits = 2;   // an empty column means 2
};

std::optional<NumberingRow> readRow(db::Connection& connection, int kind);
// The number with leading zeros up to `width`; never cut.
QString padSerial(qint64 number, int width);
// Replaces every 月, then 日, then 年. Throws db::DbError when the year digits are not 0 to 4.
QString applyDate(const QString& pattern, const QDate& date, int yearDigits);
QString applySerial(const QString& pattern, const QString& serial);
// How a kind's freed numbers are ordered for reuse: by their place in the lost-number list,
// which is the number itself until the list is reordered.
inline constexpr const char* FreedOrder = "ifnull(fposition, finterid), finterid";
// The running number freed by a deleted bill of the kind that is reused next.
std::optional<qint64> nextFreed(db::Connection& connection, int kind);

// The number a bill of `kind` dated `date` gets. keepSerial 0 draws the running number anew
// (the counter's next one, or the next freed one when `reuseFreed`) into `serial`; any
// other value keeps `serial`. Only reads. "" when the kind has no numbering row; throws
// db::DbError when the row cannot be used.
QString getBillNo(db::Connection& connection, int kind, const QDate& date, int keepSerial, bool reuseFreed,
                  QString& serial);

} // namespace billnumbering
