#include "app/mainwindow/ExtraItemClasses.h"

#include "platform/db/Connection.h"

QList<ItemClassEntry> loadExtraItemClasses(db::Connection& connection)
{
    const db::Recordset rs = connection.query(QStringLiteral(
        "SELECT fitemclassid, fitemname FROM tblItemClass"
        " WHERE fitemtype = '0' AND fitemclassid NOT IN (2, 3, 5, 6, 9) ORDER BY fitemclassid"));
    QList<ItemClassEntry> classes;
    for (const QVariantList& r : rs.rows())
        classes << ItemClassEntry{r.at(0).toInt(), r.at(1).toString()};
    return classes;
}
