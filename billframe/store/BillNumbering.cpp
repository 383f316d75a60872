#include "billframe/store/BillNumbering.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <algorithm>

namespace billnumbering {

std::optional<NumberingRow> readRow(db::Connection& connection, int kind)
{
    const db::Connection::Statement read = rowQuery(kind);
    return rowFrom(connection.query(read.sql, read.params));
}

db::Connection::Statement rowQuery(int kind)
{
    return {QStringLiteral("SELECT fPreLetter, fbillno, flength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?"), {kind}};
}

std::optional<NumberingRow> rowFrom(const db::Recordset& rs)
{
    if (rs.recordCount() == 0)
        return std::nullopt;
    NumberingRow row;
    row.pattern = rs.text(QStringLiteral("fPreLetter"));
    row.lastNumber = rs.integer(QStringLiteral("fbillno"));
    row.width = int(rs.integer(QStringLiteral("flength")));
    if (!rs.isNull(QStringLiteral("fYLength")))
        row.yearDigits = int(rs.integer(QStringLiteral("fYLength")));
    return row;
}

QString padSerial(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

QString applyDate(const QString& pattern, const QDate& date, int yearDigits)
{
    if (yearDigits < 0 || yearDigits > 4)
        throw db::DbError(QStringLiteral("年份位数 %1 无效，只能是 0 到 4").arg(yearDigits));
    const QString year = QString::number(date.year()).rightJustified(4, QLatin1Char('0')).right(yearDigits);
    QString result = pattern;
    result.replace(QStringLiteral("月"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    result.replace(QStringLiteral("日"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    result.replace(QStringLiteral("年"), yearDigits == 0 ? QString() : year);
    return result;
}

QString applySerial(const QString& pattern, const QString& serial)
{
    QString result = pattern;
    return result.replace(QStringLiteral("序号"), serial);
}

db::Connection::Statement freedQuery(int kind)
{
    return {QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE ftypeid = ? ORDER BY %1").arg(QLatin1String(FreedOrder)),
            {kind}};
}

namespace {

QList<qint64> freedFrom(const db::Recordset& rs)
{
    QList<qint64> numbers;
    for (const QVariantList& r : rs.rows())
        numbers << r.at(0).toLongLong();
    return numbers;
}

} // namespace

QList<qint64> freedNumbers(db::Connection& connection, int kind)
{
    const db::Connection::Statement read = freedQuery(kind);
    return freedFrom(connection.query(read.sql, read.params));
}

QList<db::Connection::Statement> numberingQueries(int kind)
{
    return {rowQuery(kind), freedQuery(kind)};
}

NumberingReads numberingFrom(const db::Recordset& row, const db::Recordset& freed)
{
    return {rowFrom(row), freedFrom(freed)};
}

namespace {

// Every character QString::trimmed takes off lies in one of these ranges, each given by the
// text just below and just above it; they are wider than the spaces where that keeps them few.
struct SpaceRange {
    QStringView from;
    QStringView to;
};
constexpr SpaceRange SpaceRanges[] = {{u"", u"!"}, {u"\u0085", u"\u00A1"}, {u"\u1680", u"\u3001"}};

// One stretch of the index on fbillno, which ignores ASCII case.
const QString IndexRange = QStringLiteral("(fbillno >= ? COLLATE NOCASE AND fbillno < ? COLLATE NOCASE)");

// The stretches of the index that hold the texts that begin with a space.
QStringList leadingSpaceRanges(QVariantList& values)
{
    QStringList ranges;
    for (const SpaceRange& range : SpaceRanges) {
        ranges << IndexRange;
        values << range.from.toString() << range.to.toString();
    }
    return ranges;
}

// The stretches of the index that hold `number` and every text that is `number` with spaces at
// either end: those that begin with `number` and a space, or with a space. Appends their
// bounds to `values`.
QString paddedRanges(const QString& number, QVariantList& values)
{
    QStringList ranges;
    for (const SpaceRange& range : SpaceRanges) {
        ranges << IndexRange;
        values << QString(number + range.from) << QString(number + range.to);
    }
    ranges << leadingSpaceRanges(values);
    return ranges.join(QStringLiteral(" OR "));
}

char16_t asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + (u'a' - u'A')) : c.unicode();
}

Drawn withSerial(const QString& dated, const NumberingRow& row, qint64 number)
{
    Drawn drawn;
    drawn.serial = padSerial(number, row.width);
    drawn.billNo = applySerial(dated, drawn.serial);
    drawn.counter = row.lastNumber;
    return drawn;
}

// The first number above the counter that is not `skipped` and whose bill number no stored bill
// of the kind carries. Without 序号 every running number gives the same bill number, so
// passing over cannot help; the result then says whether that number repeats.
Drawn fromCounter(db::Connection& c, int kind, const NumberingRow& row, const QString& dated,
                  const QList<qint64>& skipped)
{
    const bool numbered = dated.contains(QStringLiteral("序号"));
    qint64 number = row.lastNumber + 1;
    while (skipped.contains(number) || (numbered && inUse(c, applySerial(dated, padSerial(number, row.width)), kind)))
        ++number;
    Drawn drawn = withSerial(dated, row, number);
    drawn.counter = number;
    drawn.repeats = !numbered && inUse(c, drawn.billNo, kind);
    return drawn;
}

} // namespace

bool inUse(db::Connection& connection, const QString& billNo, std::optional<int> kind, qint64 exceptBill)
{
    const QString number = billNo.trimmed();
    QVariantList values;
    QString sql =
        QStringLiteral("SELECT fbillno FROM icstockbill WHERE (%1) AND finterid <> ?").arg(paddedRanges(number, values));
    values << exceptBill;
    if (kind) {
        // The plus keeps the kind's own index out, so the lookup stays on fbillno.
        sql += QStringLiteral(" AND +ftrantype = ?");
        values << *kind;
    }
    const QList<QVariantList> rows = connection.query(sql, values).rows();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const QVariantList& row) { return sameNumber(row.at(0).toString().trimmed(), number); });
}

QString numbersBetween(const QString& first, const QString& last, QVariantList& values)
{
    // Numbers between the two, each alone or followed by a space, lie in one stretch.
    QStringList ranges = {IndexRange};
    values << first << QString(last + SpaceRanges[std::size(SpaceRanges) - 1].to);
    ranges << leadingSpaceRanges(values);
    return ranges.join(QStringLiteral(" OR "));
}

bool sameNumber(const QString& a, const QString& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](QChar x, QChar y) {
               return asciiLower(x) == asciiLower(y);
           });
}

Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, bool reuseFreed)
{
    return drawNumber(connection, kind, row, date, reuseFreed ? freedNumbers(connection, kind) : QList<qint64>());
}

Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date,
                 const QList<qint64>& freedToReuse)
{
    const QString dated = applyDate(row.pattern, date, row.yearDigits);
    QList<qint64> freedInUse;
    for (qint64 freed : freedToReuse) {
        Drawn drawn = withSerial(dated, row, freed);
        if (inUse(connection, drawn.billNo, kind)) {
            freedInUse << freed;
            continue;
        }
        drawn.freed = freed;
        drawn.freedInUse = freedInUse;
        return drawn;
    }
    Drawn drawn = fromCounter(connection, kind, row, dated, {});
    drawn.freedInUse = freedInUse;
    return drawn;
}

Drawn typedNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, const QString& typed)
{
    const QString billNo = typed.trimmed();
    const QString dated = applyDate(row.pattern, date, row.yearDigits);
    const QList<qint64> freed = freedNumbers(connection, kind);
    for (qint64 number : freed) {
        Drawn drawn = withSerial(dated, row, number);
        if (sameNumber(drawn.billNo, billNo)) {
            drawn.freed = number;
            drawn.billNo = billNo;
            return drawn;
        }
    }
    Drawn drawn = fromCounter(connection, kind, row, dated, freed);
    drawn.billNo = billNo;
    drawn.repeats = false;
    return drawn;
}

QString getBillNo(db::Connection& connection, int kind, const QDate& date, int keepSerial, bool reuseFreed,
                  QString& serial)
{
    if (keepSerial != 0) {
        const std::optional<NumberingRow> row = readRow(connection, kind);
        return row ? applySerial(applyDate(row->pattern, date, row->yearDigits), serial) : QString();
    }
    const QList<db::Recordset> read = connection.queryAll(numberingQueries(kind));
    return newBillNo(connection, kind, date, numberingFrom(read[0], read[1]), reuseFreed, serial);
}

QString newBillNo(db::Connection& connection, int kind, const QDate& date, const NumberingReads& reads, bool reuseFreed,
                  QString& serial)
{
    if (!reads.row)
        return QString();
    const Drawn drawn = drawNumber(connection, kind, *reads.row, date, reuseFreed ? reads.freed : QList<qint64>());
    serial = drawn.serial;
    return drawn.billNo;
}

} // namespace billnumbering
