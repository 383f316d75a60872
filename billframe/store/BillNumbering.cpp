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

std::optional<qint64> nextFreed(db::Connection& connection, int kind)
{
    const QVariant freed = connection.scalar(
        QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE ftypeid = ? ORDER BY %1 LIMIT 1").arg(QLatin1String(FreedOrder)),
        {kind});
    if (!freed.isValid())
        return std::nullopt;
    return freed.toLongLong();
}

QString getBillNo(db::Connection& connection, int kind, const QDate& date, int keepSerial, bool reuseFreed,
                  QString& serial)
{
    const std::optional<NumberingRow> row = readRow(connection, kind);
    if (!row)
        return QString();
    const QString dated = applyDate(row->pattern, date, row->yearDigits);
    if (keepSerial == 0) {
        serial = padSerial(row->lastNumber + 1, row->width);
        if (reuseFreed) {
            if (const std::optional<qint64> freed = nextFreed(connection, kind))
                serial = padSerial(*freed, row->width);
        }
    }
    return applySerial(dated, serial);
}

} // namespace billnumbering
