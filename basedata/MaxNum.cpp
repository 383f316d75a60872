/*
 * Raises a table's counter and reads it back: a stored 41 becomes 42 and 42 is returned, while a
 * table without a counter row gets one starting at 1.
 */
#include "basedata/MaxNum.h"

namespace basedata {

qint64 MaxNum::next(db::Connection& connection, const QString& tableName)
{
    if (connection.execute(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE ftablename = ?"),
                           {tableName}) == 0) {
        connection.execute(QStringLiteral("INSERT INTO tblMaxNum (ftablename, fmaxnum) VALUES (?, 1)"), {tableName});
    }
    return connection.scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = ?"), {tableName})
        .toLongLong();
}

} // namespace basedata
