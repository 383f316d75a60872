#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "platform/db/Connection.h"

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
// The query readRow runs, to send with others, and the row read by it.
db::Connection::Statement rowQuery(int kind);
std::optional<NumberingRow> rowFrom(const db::Recordset& rs);
// The number with leading zeros up to `width`; never cut.
QString padSerial(qint64 number, int width);
// Replaces every 月, then 日, then 年. Throws db::DbError when the year digits are not 0 to 4.
QString applyDate(const QString& pattern, const QDate& date, int yearDigits);
QString applySerial(const QString& pattern, const QString& serial);
// Every character QString::trimmed takes off a number lies in one of these ranges, each given by
// the text just below and just above it; they are wider than the spaces where that keeps them
// few. A server set's functions look a number up in the same ranges (api.number_carried).
struct SpaceRange {
    QStringView from;
    QStringView to;
};
inline constexpr SpaceRange SpaceRanges[] = {{u"", u"!"}, {u"\u0085", u"\u00A1"}, {u"\u1680", u"\u3001"}};
// How a kind's freed numbers are ordered for reuse: by their place in the lost-number list,
// which is the number itself until the list is reordered.
inline constexpr const char* FreedOrder = "ifnull(fposition, finterid), finterid";
// The running numbers freed by deleted bills of the kind, in the order of reuse.
QList<qint64> freedNumbers(db::Connection& connection, int kind);
// The query freedNumbers runs, to send with others.
db::Connection::Statement freedQuery(int kind);
// The first running number from `from` (the counter's next, as the statement finds it, when
// none) whose bill number on `date` no stored bill of `kind` carries: one statement however
// many numbers in a row are taken. Its one row holds that running number; none without a
// numbering row. A pattern without 序号 gives the counter's next.
db::Connection::Statement firstFreeQuery(int kind, const QDate& date, std::optional<qint64> from = std::nullopt);
std::optional<qint64> firstFreeFrom(const db::Recordset& rs);
// What a new bill's number is drawn from: the kind's row, its freed numbers and the first
// free number from its counter on `date`.
struct NumberingReads {
    std::optional<NumberingRow> row;
    QList<qint64> freed;
    std::optional<qint64> firstFree;
    QDate date;
};
// The reads of NumberingReads, to send with others, and what they read.
QList<db::Connection::Statement> numberingQueries(int kind, const QDate& date);
NumberingReads numberingFrom(const QList<db::Recordset>& answers, const QDate& date);
// Whether two bill numbers are one: equal without regard to ASCII case, as the set's codes and
// names are, so HB05 and hb05 are one number.
bool sameNumber(const QString& a, const QString& b);
// Whether a stored bill carries the number (sameNumber), both without spaces at either end
// (numbers typed before they were trimmed may still have them): a bill of `kind` when given,
// else of any kind, other than the bill `exceptBill`.
bool inUse(db::Connection& connection, const QString& billNo, std::optional<int> kind, qint64 exceptBill = 0);
// The running number a new bill gets, and what was passed over to find it.
struct Drawn {
    QString serial;
    QString billNo;
    std::optional<qint64> freed;    // the freed number taken; the counter then stays
    qint64 counter = 0;             // otherwise the counter's new value: the number taken
    QList<qint64> freedInUse;       // freed numbers passed over because a stored bill carries them
    bool repeats = false;           // a pattern without 序号 gives a number a stored bill carries
};

// The first freed number when `reuseFreed`, else the counter's next, passing over every number
// that a stored bill of the kind carries on `date`. Only reads. `firstFree`: what
// firstFreeQuery read for the counter of `row`, where it was read with it.
Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, bool reuseFreed,
                 std::optional<qint64> firstFree = std::nullopt);
// The same from the freed numbers given, none where they are not reused.
Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date,
                 const QList<qint64>& freed, std::optional<qint64> firstFree = std::nullopt);
// The running number of a bill whose number `typed` the operator gave, and that number as typed
// without spaces at either end: the freed number whose number on `date` it is (sameNumber),
// else the counter's next that no stored bill carries and no freed entry waits for. Only reads.
Drawn typedNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, const QString& typed);

// The number a bill of `kind` dated `date` gets. keepSerial 0 draws the running number anew
// (as drawNumber does) into `serial`; any other value keeps `serial`. Only reads. "" when the
// kind has no numbering row; throws db::DbError when the row cannot be used.
QString getBillNo(db::Connection& connection, int kind, const QDate& date, int keepSerial, bool reuseFreed,
                  QString& serial);
// The number a new bill of `kind` dated `date` gets from what was read for it, its running
// number into `serial`; "" without a numbering row.
QString newBillNo(db::Connection& connection, int kind, const QDate& date, const NumberingReads& reads, bool reuseFreed,
                  QString& serial);

} // namespace billnumbering
