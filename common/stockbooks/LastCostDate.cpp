/*
 * Keeps one date as ISO text in a tblSystemInfo row.
 */
#include "common/stockbooks/LastCostDate.h"

#include "platform/db/Connection.h"

namespace LastCostDate {

namespace {

constexpr int Row = 45;

} // namespace

QDate read(db::Connection& connection)
{
    const QString text = connection.scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {Row}).toString();
    // Only the first ten characters are parsed, so a time of day after the date is ignored.
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

void write(db::Connection& connection, QDate endDate)
{
    const QString name = QStringLiteral("最后一次核算日期");
    // Deleting first lets the insert work whether or not a row was there.
    connection.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {Row});
    connection.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (?, ?, ?, ?)"),
                       {Row, name, endDate.toString(Qt::ISODate), name});
}

} // namespace LastCostDate
