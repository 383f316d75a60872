#include "billframe/store/BillNumbering.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

namespace billnumbering {

std::optional<NumberingRow> readRow(db::Connection& connection, int kind)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fPreLetter, fbillno, flength, fYLength FROM tblMaxBillNo WHERE fTypeId = ?"), {kind});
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

QList<qint64> freedNumbers(db::Connection& connection, int kind)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE ftypeid = ? ORDER BY %1").arg(QLatin1String(FreedOrder)),
        {kind});
    QList<qint64> numbers;
    for (const QVariantList& r : rs.rows())
        numbers << r.at(0).toLongLong();
    return numbers;
}

bool inUse(db::Connection& connection, int kind, const QString& billNo)
{
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM icstockbill WHERE fbillno = ? AND ftrantype = ? LIMIT 1"), {billNo, kind})
        .isValid();
}

namespace {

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
    while (skipped.contains(number) || (numbered && inUse(c, kind, applySerial(dated, padSerial(number, row.width)))))
        ++number;
    Drawn drawn = withSerial(dated, row, number);
    drawn.counter = number;
    drawn.repeats = !numbered && inUse(c, kind, drawn.billNo);
    return drawn;
}

} // namespace

Drawn drawNumber(db::Connection& connection, int kind, const NumberingRow& row, const QDate& date, bool reuseFreed)
{
    const QString dated = applyDate(row.pattern, date, row.yearDigits);
    QList<qint64> freedInUse;
    for (qint64 freed : reuseFreed ? freedNumbers(connection, kind) : QList<qint64>()) {
        Drawn drawn = withSerial(dated, row, freed);
        if (inUse(connection, kind, drawn.billNo)) {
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
    const QString dated = applyDate(row.pattern, date, row.yearDigits);
    const QList<qint64> freed = freedNumbers(connection, kind);
    for (qint64 number : freed) {
        Drawn drawn = withSerial(dated, row, number);
        if (drawn.billNo == typed.trimmed()) {
            drawn.freed = number;
            drawn.billNo = typed;
            return drawn;
        }
    }
    Drawn drawn = fromCounter(connection, kind, row, dated, freed);
    drawn.billNo = typed;
    drawn.repeats = false;
    return drawn;
}

QString getBillNo(db::Connection& connection, int kind, const QDate& date, int keepSerial, bool reuseFreed,
                  QString& serial)
{
    const std::optional<NumberingRow> row = readRow(connection, kind);
    if (!row)
        return QString();
    if (keepSerial != 0)
        return applySerial(applyDate(row->pattern, date, row->yearDigits), serial);
    const Drawn drawn = drawNumber(connection, kind, *row, date, reuseFreed);
    serial = drawn.serial;
    return drawn.billNo;
}

} // namespace billnumbering
