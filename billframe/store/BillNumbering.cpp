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

QList<db::Connection::Statement> numberingQueries(int kind, const QDate& date)
{
    return {rowQuery(kind), freedQuery(kind), firstFreeQuery(kind, date)};
}

NumberingReads numberingFrom(const QList<db::Recordset>& answers, const QDate& date)
{
    return {rowFrom(answers.at(0)), freedFrom(answers.at(1)), firstFreeFrom(answers.at(2)), date};
}

namespace {

// One stretch of the index on fbillno, which ignores ASCII case, between two SQL expressions.
QString indexRange(const QString& from, const QString& to)
{
    return QStringLiteral("(fbillno >= %1 COLLATE NOCASE AND fbillno < %2 COLLATE NOCASE)").arg(from, to);
}

// The stretches of the index that hold the texts that begin with a space.
QStringList leadingSpaceRanges(QVariantList& values)
{
    QStringList ranges;
    for (const SpaceRange& range : SpaceRanges) {
        ranges << indexRange(QStringLiteral("?"), QStringLiteral("?"));
        values << range.from.toString() << range.to.toString();
    }
    return ranges;
}

// The stretches of the index that hold the number `number` (an SQL expression binding
// `numberValues`) and every text that is that number with spaces at either end: those that
// begin with the number and a space, or with a space. Appends what they bind to `values`.
QString paddedRanges(const QString& number, const QVariantList& numberValues, QVariantList& values)
{
    QStringList ranges;
    const QString followed = QStringLiteral("(%1 || ?)").arg(number);
    for (const SpaceRange& range : SpaceRanges) {
        ranges << indexRange(followed, followed);
        values << numberValues << range.from.toString() << numberValues << range.to.toString();
    }
    ranges << leadingSpaceRanges(values);
    return ranges.join(QStringLiteral(" OR "));
}

// The characters QString::trimmed takes off, looked for once.
QString spaces()
{
    static const QString all = [] {
        QString found;
        for (const SpaceRange& range : SpaceRanges)
            for (char16_t c = range.from.isEmpty() ? 0 : range.from.front().unicode(); c < range.to.front().unicode(); ++c)
                if (QChar(c).isSpace())
                    found += QChar(c);
        return found;
    }();
    return all;
}

// Whether a stored bill of the kind bound next carries the number `number` (an SQL expression
// without values of its own), as inUse finds it.
QString carriedSql(const QString& number, QVariantList& values)
{
    const QString ranges = paddedRanges(number, {}, values);
    values << spaces();
    // The offset keeps a server from making the look a join that reads every bill of the kind:
    // it stays a look through the index for each number.
    return QStringLiteral("EXISTS (SELECT 1 FROM icstockbill WHERE (%1) AND upper(trim(fbillno, ?)) = upper(%2) "
                          "AND +ftrantype = ? LIMIT 1 OFFSET 0)")
        .arg(ranges, number);
}

// The running number `n` with leading zeros up to `width` (SQL expressions), never cut, as
// padSerial gives it.
QString paddedSql(const QString& n, const QString& width)
{
    const QString text = QStringLiteral("CAST(%1 AS TEXT)").arg(n);
    return QStringLiteral("(CASE WHEN length(%1) >= %2 THEN %1 ELSE substr('%3', 1, %2 - length(%1)) || %1 END)")
        .arg(text, width, QString(64, QLatin1Char('0')));
}

// The pattern of a row of tblMaxBillNo with `date` applied, as applyDate applies it.
QString datedSql(const QDate& date, QVariantList& values)
{
    values << QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
           << QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
           << QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("replace(replace(replace(fPreLetter, '月', ?), '日', ?), '年', substr(?, 5 - coalesce(fYLength, 2)))");
}

QString numberSql(const QString& dated, const QString& n, const QString& width)
{
    return QStringLiteral("replace(%1, '序号', %2)").arg(dated, paddedSql(n, width));
}

// The running numbers from `from` (the counter's next when none) up to the first whose number
// no stored bill of `kind` carries, each with its number: a recursive query named
// "candidate (n, number)", whose highest n is that first free one. Each step is one look
// through the index on fbillno.
QString candidatesSql(int kind, const QDate& date, std::optional<qint64> from, QVariantList& values)
{
    const QString dated = datedSql(date, values);
    values << kind << (from ? QVariant(*from) : QVariant()) << kind;
    const QString stepNumber = numberSql(QStringLiteral("numbering.dated"), QStringLiteral("candidate.n + 1"),
                                         QStringLiteral("numbering.width"));
    const QString carried = carriedSql(QStringLiteral("candidate.number"), values);
    values << kind;
    return QStringLiteral("WITH RECURSIVE numbering (dated, width) AS (SELECT %1, flength FROM tblMaxBillNo WHERE fTypeId = ?), "
                          "candidate (n, number) AS ("
                          "SELECT s.n, %2 FROM (SELECT coalesce(?, fbillno + 1) AS n FROM tblMaxBillNo WHERE fTypeId = ?) AS s, numbering "
                          "UNION ALL SELECT candidate.n + 1, %3 FROM candidate, numbering "
                          "WHERE numbering.dated <> replace(numbering.dated, '序号', '') AND %4) ")
        .arg(dated,
             numberSql(QStringLiteral("numbering.dated"), QStringLiteral("s.n"), QStringLiteral("numbering.width")),
             stepNumber, carried);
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
// of the kind carries; `firstFree` where it was read with the row. Without 序号 every running
// number gives the same bill number, so passing over cannot help; the result then says whether
// that number repeats.
Drawn fromCounter(db::Connection& c, int kind, const NumberingRow& row, const QDate& date, const QList<qint64>& skipped,
                  std::optional<qint64> firstFree)
{
    const QString dated = applyDate(row.pattern, date, row.yearDigits);
    const bool numbered = dated.contains(QStringLiteral("序号"));
    qint64 number = row.lastNumber + 1;
    for (std::optional<qint64> free = firstFree;; free.reset()) {
        if (!free) {
            const db::Connection::Statement search = firstFreeQuery(kind, date, number);
            free = firstFreeFrom(c.query(search.sql, search.params));
        }
        number = free.value_or(number);
        if (!skipped.contains(number))
            break;
        ++number;
    }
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
    QString sql = QStringLiteral("SELECT fbillno FROM icstockbill WHERE (%1) AND finterid <> ?")
                      .arg(paddedRanges(QStringLiteral("CAST(? AS TEXT)"), {number}, values));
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

db::Connection::Statement firstFreeQuery(int kind, const QDate& date, std::optional<qint64> from)
{
    // Saves one after another ask for the same kind and date: the long statement is made once
    // for the run.
    struct Made {
        int kind = 0;
        QDate date;
        std::optional<qint64> from;
        db::Connection::Statement statement;
    };
    thread_local Made last;
    if (last.statement.sql.isEmpty() || last.kind != kind || last.date != date || last.from != from) {
        QVariantList values;
        const QString candidates = candidatesSql(kind, date, from, values);
        last = {kind, date, from, {candidates + QStringLiteral("SELECT n FROM candidate ORDER BY n DESC LIMIT 1"), values}};
    }
    return last.statement;
}

std::optional<qint64> firstFreeFrom(const db::Recordset& rs)
{
    if (rs.recordCount() == 0 || rs.rows().first().first().isNull())
        return std::nullopt;
    return rs.rows().first().first().toLongLong();
}

bool sameNumber(const QString& a, const QString& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](QChar x, QChar y) {
               return asciiLower(x) == asciiLower(y);
           });
}

Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, bool reuseFreed,
                 std::optional<qint64> firstFree)
{
    return drawNumber(connection, kind, row, date, reuseFreed ? freedNumbers(connection, kind) : QList<qint64>(), firstFree);
}

Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date,
                 const QList<qint64>& freedToReuse, std::optional<qint64> firstFree)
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
    Drawn drawn = fromCounter(connection, kind, row, date, {}, firstFree);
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
    Drawn drawn = fromCounter(connection, kind, row, date, freed, std::nullopt);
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
    return newBillNo(connection, kind, date, numberingFrom(connection.queryAll(numberingQueries(kind, date)), date), reuseFreed,
                     serial);
}

QString newBillNo(db::Connection& connection, int kind, const QDate& date, const NumberingReads& reads, bool reuseFreed,
                  QString& serial)
{
    if (!reads.row)
        return QString();
    // The first free number read for another date serves nothing here.
    const std::optional<qint64> firstFree = reads.date == date ? reads.firstFree : std::nullopt;
    const Drawn drawn = drawNumber(connection, kind, *reads.row, date, reuseFreed ? reads.freed : QList<qint64>(), firstFree);
    serial = drawn.serial;
    return drawn.billNo;
}

} // namespace billnumbering
